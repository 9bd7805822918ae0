/*
 * Converts a ProfileStorage to and from the save file's bytes. Both directions rest on the two
 * layout tables: the writer declares its records from them, and the reader checks a record's
 * member names and types against them before it takes a value. Writing is by position, so the
 * value calls must follow the order of the tables, while reading finds members by name and accepts
 * them in another order. Damage surfaces as an nrbf::FormatError thrown out of the decoder, so the
 * caller gets a complete record or none.
 */
#include "meta/profile/ProfileCodec.h"

#include <algorithm>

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

// WriteShop supplies the values for this table. Its calls carry no member names, so a member
// added, moved or retyped here must change there too, or values land under the wrong names.
const ClassLayout kShopStorageLayout{
    "ShopStorage",
    false,
    {{"ID", kString}, {"CurrentSkin", kString}, {"UnlockedSkinIDs", kList}, {"CurrentTheme", kString}}};

// Paired in the same way with the calls in EncodeProfileStorage. A member added here also needs a
// place in MayBeAbsent; without it CheckLayout refuses the records written before that member
// existed.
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

// Members a record may lack: those added to the profile after its first release, which older
// records do not have. Every other member must be there.
bool MayBeAbsent(const std::string& member) {
    // CheckLayout asks this for the profile record alone, so a shop record must hold all four of
    // its members.
    return member == "HighScore" || member == "ShopStorage" || member == "LocalSongPaths" ||
           member == "UserProgression";
}

// Words for CheckLayout's error message; nothing is decided by them. The return after the switch
// serves a type value that matches no case.
std::string KindName(const MemberType& t) {
    switch (t.type) {
        case BinaryType::Primitive:
            return "primitive " + std::to_string(static_cast<int>(t.primitive));
        case BinaryType::String:
            return "string";
        case BinaryType::Object:
            return "object";
        case BinaryType::SystemClass:
            return "system class " + t.className;
        case BinaryType::Class:
            return "class " + t.className;
        case BinaryType::ObjectArray:
            return "object array";
        case BinaryType::StringArray:
            return "string array";
        case BinaryType::PrimitiveArray:
            return "primitive array";
    }
    return "type " + std::to_string(static_cast<int>(t.type));
}

// compare cuts the length to what s has, so a string shorter than the prefix is simply unequal.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// A declared member type as the expected one; collections of another core-library version match.
bool SameType(const MemberType& expected, const MemberType& stored) {
    if (expected.type != stored.type) return false;
    switch (expected.type) {
        case BinaryType::Primitive:
            return expected.primitive == stored.primitive;
        case BinaryType::SystemClass:
            if (expected.className == nrbf::names::kListOfString)
                return StartsWith(stored.className, nrbf::names::kListOfStringPrefix);
            // The layouts use two system classes, so what is not the list must be the dictionary.
            // Its name is tested in two pieces, the start and the value's type, which leaves the
            // text between them free to differ.
            return StartsWith(stored.className, nrbf::names::kDictionaryStringPrefix) &&
                   stored.className.find(nrbf::names::kInt32Argument) != std::string::npos;
        case BinaryType::Class:
            return expected.className == stored.className;
        // For a string the equal type tag is the whole match. No layout here uses another kind
        // that would get this far.
        default:
            return true;
    }
}

// The record must be laid out as one of ours: every member one the class has, none twice, of
// the declared type, and none missing that no older record lacks. A single flipped bit in a
// member's name otherwise reads as an older record without that member, and its values are lost.
void CheckLayout(const nrbf::ClassObject& object, const ClassLayout& layout) {
    const nrbf::ClassMetadata& stored = *object.metadata;
    // One flag for each member of the layout, in the layout's order and not in that of the stored
    // record.
    std::vector<bool> seen(layout.members.size(), false);
    for (std::size_t i = 0; i < stored.memberNames.size(); ++i) {
        const std::string& name = stored.memberNames[i];
        auto expected = std::find_if(layout.members.begin(), layout.members.end(),
                                     [&name](const nrbf::LayoutMember& m) { return m.name == name; });
        if (expected == layout.members.end())
            throw nrbf::FormatError("the " + layout.name + " record has a member \"" + name +
                                    "\" that the class does not have");
        const auto at = static_cast<std::size_t>(expected - layout.members.begin());
        if (seen[at])
            throw nrbf::FormatError("the " + layout.name + " record has the member " + name + " twice");
        seen[at] = true;
        // Records without member types (a formatter may leave them out) are checked by value.
        if (i < stored.memberTypes.size() && !SameType(expected->type, stored.memberTypes[i]))
            throw nrbf::FormatError("the " + layout.name + " member " + name + " is stored as a " +
                                    KindName(stored.memberTypes[i]) + ", not a " + KindName(expected->type));
    }
    // The profile layout is recognised by its address, so callers must pass the constant itself: a
    // copy would lose the tolerance for absent members. A profile record without HighScore passes,
    // one without Gem is refused, and so is a shop record without CurrentTheme.
    for (std::size_t i = 0; i < layout.members.size(); ++i)
        if (!seen[i] && (&layout != &kProfileStorageLayout || !MayBeAbsent(layout.members[i].name)))
            throw nrbf::FormatError("the " + layout.name + " record lacks the member " +
                                    layout.members[i].name);
}

void WriteShop(nrbf::GraphWriter& w, const ShopStorage& shop) {
    w.String(shop.ID);
    w.String(shop.CurrentSkin);
    w.StringList(shop.UnlockedSkinIDs);
    w.String(shop.CurrentTheme);
}

// Member readers: an absent member keeps the default, a member of the wrong kind is damage.
struct Members {
    // Both members are references, so a Members is usable only while the graph and the object it
    // was built from are alive.
    const nrbf::Graph& graph;
    const nrbf::ClassObject& object;

    void String(const char* name, std::string& out) const {
        // An absent member leaves out as it came, but a present one for which StringAt has no
        // value overwrites it with an empty string.
        if (const nrbf::Value* v = object.Member(name)) out = graph.StringAt(*v).value_or(std::string{});
    }
    void Bool(const char* name, bool& out) const {
        if (const nrbf::Value* v = object.Member(name)) {
            // CheckLayout has already compared declared types. In a record that declares none,
            // this test is what catches a value of the wrong kind.
            if (!v->Is(PrimitiveType::Boolean))
                throw nrbf::FormatError(std::string(name) + " is not a boolean");
            out = v->integer != 0;
        }
    }
    void Int32(const char* name, std::int32_t& out) const {
        if (const nrbf::Value* v = object.Member(name)) {
            // The kind is tested before the cast, so an integer of another width is refused
            // instead of being cut to 32 bits.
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
    // Absent and null both give nullopt, which stays distinct from an empty list. Profile::Load
    // relies on that: it leaves its own list alone for nullopt and replaces it for an empty one.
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
    // Either case makes Profile::LoadShopState fill in the default shop data and save it once
    // loading is done.
    if (!value || value->IsNull()) return std::nullopt;
    const nrbf::ClassObject& object = graph.ClassAt(*value);
    // The type declared for the member, where there is one, describes the reference; the object it
    // leads to has to be checked for itself.
    if (object.Name() != "ShopStorage")
        throw nrbf::FormatError("ShopStorage member holds a " + object.Name());
    CheckLayout(object, kShopStorageLayout);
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
    // The result is only an estimate for Reserve, so strings such as the ID and the menu song are
    // not measured one by one. With two unlocked songs of 15 characters and nothing else, strings
    // is 10 and chars is 30, and the call becomes Reserve(4226, 10).
    std::size_t strings = 8, chars = 0;
    auto list = [&](const std::vector<std::string>& l) {
        strings += l.size();
        for (const auto& x : l) chars += x.size();
    };
    auto map = [&](const std::map<std::string, std::int32_t>& m) {
        strings += m.size();
        // A star entry whose key has 15 characters adds 27 to chars and 1 to strings, so 37 bytes
        // to the estimate.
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
    // The values must come in the order of kProfileStorageLayout, one call for each member.
    w.Root(kProfileStorageLayout, [&s](nrbf::GraphWriter& w) {
        w.String(s.ID);
        w.Bool(s.IsFirstTime);
        w.Bool(s.AdvancedModeUnlocked);
        w.String(s.CurrentBGM);
        w.Int32(s.Gem);
        w.StringList(s.UnlockedSongIDs);
        w.StringList(s.FavoriteSongIDs);
        w.StringInt32Dictionary(s.Stars);
        // An absent optional still has to fill its position, so it is written as a null. Leaving
        // the call out would shift each later value onto the wrong member. Decoding turns the null
        // back into nullopt.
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
    // root refers into graph, as does the reader built from it below, so graph must live until the
    // values have been copied into s.
    const nrbf::ClassObject& root = graph.Root();
    // CheckLayout does not compare the class name, so a record of another class with the same
    // members would get through without this test.
    if (root.Name() != "ProfileStorage") throw nrbf::FormatError("the stored object is a " + root.Name());
    CheckLayout(root, kProfileStorageLayout);
    Members m{graph, root};
    ProfileStorage s;
    m.String("ID", s.ID);
    // String has already turned a null ID into an empty one, so the null is looked for on the
    // member itself. An ID stored as an empty string stays empty.
    if (root.Member("ID") && root.Member("ID")->IsNull()) s.ID = "local";
    m.Bool("IsFirstTime", s.IsFirstTime);
    m.Bool("AdvancedModeUnlocked", s.AdvancedModeUnlocked);
    m.String("CurrentBGM", s.CurrentBGM);
    m.Int32("Gem", s.Gem);
    m.List("UnlockedSongIDs", s.UnlockedSongIDs);
    m.List("FavoriteSongIDs", s.FavoriteSongIDs);
    m.Dictionary("Stars", s.Stars);
    // The three optional members are assigned outright. ProfileStorage starts them as empty
    // collections, and a reader that kept the default would make an absent member look like an
    // empty one.
    s.HighScore = m.OptionalDictionary("HighScore");
    s.ShopStorage = ReadShop(graph, root.Member("ShopStorage"));
    s.LocalSongPaths = m.OptionalList("LocalSongPaths");
    // A record without the counter leaves it at 0, and Profile::Load then takes the number of
    // unlocked songs instead: three songs give a progression of 3. A stored 0 is treated the same
    // way.
    m.Int32("UserProgression", s.UserProgression);
    return s;
}
