#include "meta/profile/ProfileCodec.h"

#include "meta/nrbf/Collections.h"
#include "meta/nrbf/DotNetNames.h"
#include "meta/nrbf/FormatError.h"
#include "meta/nrbf/GraphReader.h"
#include "meta/nrbf/GraphWriter.h"

namespace {

using nrbf::BinaryType;
using nrbf::ClassLayout;
using nrbf::MemberType;
using nrbf::PrimitiveType;

const MemberType kString = MemberType::Of(BinaryType::String);
const MemberType kBool = MemberType::Primitive(PrimitiveType::Boolean);
const MemberType kInt32 = MemberType::Primitive(PrimitiveType::Int32);
const MemberType kList = MemberType::SystemClass(nrbf::names::kListOfString);
const MemberType kDictionary = MemberType::SystemClass(nrbf::names::kDictionaryStringInt32);
const MemberType kShop = MemberType::Class("ShopStorage");

const ClassLayout kShopStorageLayout{
    "ShopStorage",
    false,
    {{"ID", kString}, {"CurrentSkin", kString}, {"UnlockedSkinIDs", kList}, {"CurrentTheme", kString}}};

const ClassLayout kProfileStorageLayout{"ProfileStorage",
                                        false,
                                        {{"ID", kString},
                                         {"IsFirstTime", kBool},
                                         {"AdvancedModeUnlocked", kBool},
                                         {"CurrentBGM", kString},
                                         {"Gem", kInt32},
                                         {"UnlockedSongIDs", kList},
                                         {"FavoriteSongIDs", kList},
                                         {"Stars", kDictionary},
                                         {"HighScore", kDictionary},
                                         {"ShopStorage", kShop},
                                         {"LocalSongPaths", kList},
                                         {"UserProgression", kInt32}}};

void WriteShop(nrbf::GraphWriter& w, const ShopStorage& shop) {
    w.String(shop.ID);
    w.String(shop.CurrentSkin);
    w.StringList(shop.UnlockedSkinIDs);
    w.String(shop.CurrentTheme);
}

// Member readers: an absent member keeps the default, a member of the wrong kind is damage.
struct Members {
    const nrbf::Graph& graph;
    const nrbf::ClassObject& object;

    void String(const char* name, std::string& out) const {
        if (const nrbf::Value* v = object.Member(name)) out = graph.StringAt(*v).value_or(std::string{});
    }
    void Bool(const char* name, bool& out) const {
        if (const nrbf::Value* v = object.Member(name)) {
            if (!v->Is(PrimitiveType::Boolean))
                throw nrbf::FormatError(std::string(name) + " is not a boolean");
            out = v->integer != 0;
        }
    }
    void Int32(const char* name, std::int32_t& out) const {
        if (const nrbf::Value* v = object.Member(name)) {
            if (!v->Is(PrimitiveType::Int32))
                throw nrbf::FormatError(std::string(name) + " is not a 32-bit integer");
            out = static_cast<std::int32_t>(v->integer);
        }
    }
    // A null list reads as empty, for the lists every record has.
    void List(const char* name, std::vector<std::string>& out) const {
        if (const nrbf::Value* v = object.Member(name))
            out = nrbf::ReadStringList(graph, *v).value_or(std::vector<std::string>{});
    }
    void Dictionary(const char* name, std::map<std::string, std::int32_t>& out) const {
        if (const nrbf::Value* v = object.Member(name))
            out = nrbf::ReadStringInt32Dictionary(graph, *v).value_or(std::map<std::string, std::int32_t>{});
    }
    std::optional<std::vector<std::string>> OptionalList(const char* name) const {
        const nrbf::Value* v = object.Member(name);
        return v ? nrbf::ReadStringList(graph, *v) : std::nullopt;
    }
    std::optional<std::map<std::string, std::int32_t>> OptionalDictionary(const char* name) const {
        const nrbf::Value* v = object.Member(name);
        return v ? nrbf::ReadStringInt32Dictionary(graph, *v) : std::nullopt;
    }
};

std::optional<ShopStorage> ReadShop(const nrbf::Graph& graph, const nrbf::Value* value) {
    if (!value || value->IsNull()) return std::nullopt;
    const nrbf::ClassObject& object = graph.ClassAt(*value);
    if (object.Name() != "ShopStorage")
        throw nrbf::FormatError("ShopStorage member holds a " + object.Name());
    Members m{graph, object};
    ShopStorage shop;
    m.String("ID", shop.ID);
    m.String("CurrentSkin", shop.CurrentSkin);
    m.List("UnlockedSkinIDs", shop.UnlockedSkinIDs);
    m.String("CurrentTheme", shop.CurrentTheme);
    return shop;
}

// About the size of the stream, so the writer does not regrow on large profiles.
void ReserveFor(nrbf::GraphWriter& w, const ProfileStorage& s) {
    std::size_t strings = 8, chars = 0;
    auto list = [&](const std::vector<std::string>& l) {
        strings += l.size();
        for (const auto& x : l) chars += x.size();
    };
    auto map = [&](const std::map<std::string, std::int32_t>& m) {
        strings += m.size();
        for (const auto& [k, v] : m) chars += k.size() + 12;  // the entry's struct record
    };
    list(s.UnlockedSongIDs);
    list(s.FavoriteSongIDs);
    map(s.Stars);
    if (s.HighScore) map(*s.HighScore);
    if (s.ShopStorage) list(s.ShopStorage->UnlockedSkinIDs);
    if (s.LocalSongPaths) list(*s.LocalSongPaths);
    w.Reserve(4096 + chars + 10 * strings, strings);
}

}  // namespace

std::vector<std::uint8_t> EncodeProfileStorage(const ProfileStorage& s) {
    nrbf::GraphWriter w(kSaveLibraryName);
    ReserveFor(w, s);
    w.Root(kProfileStorageLayout, [&s](nrbf::GraphWriter& w) {
        w.String(s.ID);
        w.Bool(s.IsFirstTime);
        w.Bool(s.AdvancedModeUnlocked);
        w.String(s.CurrentBGM);
        w.Int32(s.Gem);
        w.StringList(s.UnlockedSongIDs);
        w.StringList(s.FavoriteSongIDs);
        w.StringInt32Dictionary(s.Stars);
        if (s.HighScore)
            w.StringInt32Dictionary(*s.HighScore);
        else
            w.Null();
        if (s.ShopStorage)
            w.Object(kShopStorageLayout,
                     [&shop = *s.ShopStorage](nrbf::GraphWriter& w) { WriteShop(w, shop); });
        else
            w.Null();
        if (s.LocalSongPaths)
            w.StringList(*s.LocalSongPaths);
        else
            w.Null();
        w.Int32(s.UserProgression);
    });
    return w.Finish();
}

ProfileStorage DecodeProfileStorage(std::span<const std::uint8_t> bytes) {
    nrbf::Graph graph = nrbf::ReadGraph(bytes);
    const nrbf::ClassObject& root = graph.Root();
    if (root.Name() != "ProfileStorage") throw nrbf::FormatError("the stored object is a " + root.Name());
    Members m{graph, root};
    ProfileStorage s;
    m.String("ID", s.ID);
    if (root.Member("ID") && root.Member("ID")->IsNull()) s.ID = "local";
    m.Bool("IsFirstTime", s.IsFirstTime);
    m.Bool("AdvancedModeUnlocked", s.AdvancedModeUnlocked);
    m.String("CurrentBGM", s.CurrentBGM);
    m.Int32("Gem", s.Gem);
    m.List("UnlockedSongIDs", s.UnlockedSongIDs);
    m.List("FavoriteSongIDs", s.FavoriteSongIDs);
    m.Dictionary("Stars", s.Stars);
    s.HighScore = m.OptionalDictionary("HighScore");
    s.ShopStorage = ReadShop(graph, root.Member("ShopStorage"));
    s.LocalSongPaths = m.OptionalList("LocalSongPaths");
    m.Int32("UserProgression", s.UserProgression);
    return s;
}
