// Picture files follow the item's Avatar name and never land outside the resources' Shop folder.
#include <gtest/gtest.h>

#include "PictureFile.h"

namespace {

TEST(PictureFile, AvatarNameBecomesAPngUnderTheResources) {
    struct Case {
        const char* avatar;
        const char* file;
    };
    const Case cases[] = {
        {"Shop/Skins/sk01-shiningdot", "/res/Shop/Skins/sk01-shiningdot.png"},
        {"Shop/Themes/tm01-midnightmountains", "/res/Shop/Themes/tm01-midnightmountains.png"},
        {"Shop/Other/deeper/item", "/res/Shop/Other/deeper/item.png"},
        {"Shop//Skins/x", "/res/Shop/Skins/x.png"},
    };
    for (const auto& c : cases) {
        auto file = shopart::PictureFileFor("/res", c.avatar);
        // Checked with ASSERT because the next line dereferences the optional.
        ASSERT_TRUE(file.has_value()) << c.avatar;
        EXPECT_EQ(file->string(), c.file) << c.avatar;
    }
}

// Dot segments are refused, not resolved: "Shop/./Skins/x" would normalise to a path inside Shop
// and must still be turned down. A trailing slash is refused because it names a folder and leaves
// no file name. The doubled slash in the accepted cases above is the one irregularity that is
// tidied up instead.
TEST(PictureFile, NamesThatWouldLeaveTheShopFolderAreRefused) {
    const char* refused[] = {
        "",
        "Shop",
        "Shop/",
        "Shop/Skins/",
        "Skins/sk01-shiningdot",  // outside Shop/
        "../Shop/Skins/x",
        "Shop/../Skins/x",  // normalises to a path outside Shop/
        "Shop/Skins/../../../etc/passwd",
        "Shop/./Skins/x",
        "/Shop/Skins/x",
        "/etc/passwd",
        "Shop\\Skins\\x",
        "Shop/Skins/..",
    };
    // EXPECT lets the loop carry on, so one run lists every name that was wrongly accepted.
    for (const char* avatar : refused) EXPECT_FALSE(shopart::PictureFileFor("/res", avatar)) << avatar;
}

}  // namespace
