// The numbered store the window program keeps its own pictures in: each is
// loaded from the bytes the program carries into the slot its controls
// name, and read back from there.

#include "imaging/store/ImageStore.h"
#include "imaging/Decode.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/jpeg/JpegCodec.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

namespace pf::imaging {
namespace {

using testing::Bytes;

TEST(ImageStore, SlotsHoldThePicturesLoadedIntoThem)
{
    ImageStore store;
    const Image about = testing::gradient(25, 20);
    const Bytes jpeg = encodeJpeg(about, 9).value();
    const Bytes bmp = encodeBmp(testing::distinctPixels(6, 4)).value();
    // Slots as the window's controls name them, sparse and far apart.
    const ImageHandle first = store.loadImageData(83, jpeg);
    const ImageHandle second = store.loadImageData(0, bmp);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(store.image(83)->samePixels(decodeImage(jpeg).value()));
    EXPECT_TRUE(store.image(0)->samePixels(testing::distinctPixels(6, 4)));
    EXPECT_EQ(store.image(18), nullptr);

    // A slot takes a new picture in place of the old one.
    EXPECT_NE(store.loadImageData(83, bmp), 0);
    EXPECT_EQ(store.image(83)->width(), 6);
}

TEST(ImageStore, AFailedLoadKeepsWhatTheSlotHeld)
{
    ImageStore store;
    const Bytes bmp = encodeBmp(testing::distinctPixels(6, 4)).value();
    ASSERT_NE(store.loadImageData(8, bmp), 0);
    struct Case {
        const char* reason;
        int slot;
        Bytes data;
    };
    const Case cases[] = {
        {"bytes of no known format", 8, {1, 2, 3, 4}},
        {"no bytes at all", 8, {}},
        {"a negative slot number", -1, bmp},
        {"a slot number beyond the largest", kLargestSlotNumber + 1, bmp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(store.loadImageData(c.slot, c.data), 0);
        ASSERT_NE(store.image(8), nullptr);
        EXPECT_TRUE(store.image(8)->samePixels(testing::distinctPixels(6, 4)));
    }
    EXPECT_EQ(store.image(-1), nullptr);
    EXPECT_EQ(store.image(kLargestSlotNumber + 1), nullptr);
}

} // namespace
} // namespace pf::imaging
