#include "imaging/store/ImageStore.h"
#include "imaging/Colour.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/jpeg/JpegCodec.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pf::imaging {
namespace {

using testing::Bytes;

class ImageStoreTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = testing::makeTempFolder(); }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    std::string m_folder;
    ImageStore m_store;
};

TEST_F(ImageStoreTest, LoadsByContentNotByName)
{
    const Image picture = testing::gradient(30, 20);
    testing::writeBytes(path("really-a-jpeg.bmp"), encodeJpeg(picture, 10).value());
    testing::writeBytes(path("really-a-bmp.jpg"), encodeBmp(picture).value());

    EXPECT_NE(m_store.loadImageFile(3, path("really-a-jpeg.bmp")), 0);
    EXPECT_LE(testing::maxDifference(*m_store.image(3), picture), 12);
    EXPECT_NE(m_store.loadImageFile(4, path("really-a-bmp.jpg")), 0);
    EXPECT_TRUE(m_store.image(4)->samePixels(picture));
    EXPECT_EQ(m_store.currentImageWidth(), 30);
    EXPECT_EQ(m_store.currentImageHeight(), 20);
}

TEST_F(ImageStoreTest, FailedLoadLeavesTheSlotEmptyAndCurrent)
{
    ASSERT_NE(m_store.createBlankImage(7, 5, 5), 0);
    ASSERT_NE(m_store.createBlankImage(8, 9, 9), 0);
    EXPECT_EQ(m_store.loadImageFile(7, path("missing.jpg")), 0);
    EXPECT_FALSE(m_store.lastError().empty());
    EXPECT_EQ(m_store.currentImageWidth(), 0);
    EXPECT_EQ(m_store.selectImage(7), 0);
    EXPECT_EQ(m_store.image(7), nullptr);

    // From memory a failure keeps the slot and the current image as they were.
    ASSERT_NE(m_store.selectImage(8), 0);
    const Bytes junk = {1, 2, 3, 4};
    EXPECT_EQ(m_store.loadImageData(8, junk), 0);
    EXPECT_EQ(m_store.currentImageWidth(), 9);
    EXPECT_NE(m_store.image(8), nullptr);
}

TEST_F(ImageStoreTest, TableGrowsForSparseNumbers)
{
    EXPECT_EQ(m_store.lastSlotNumber(), 10);
    const Bytes bytes = encodeBmp(testing::gradient(4, 3)).value();
    const ImageHandle handle = m_store.loadImageData(531, bytes);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(m_store.lastSlotNumber(), 541);
    EXPECT_EQ(m_store.handleOf(531), handle);
    EXPECT_EQ(m_store.imageByHandle(handle), m_store.image(531));
    // Numbers below N do not grow the table.
    ASSERT_NE(m_store.createBlankImage(95, 1, 1), 0);
    EXPECT_EQ(m_store.lastSlotNumber(), 541);
    EXPECT_EQ(m_store.createBlankImage(kLargestSlotNumber + 1, 1, 1), 0);
}

TEST_F(ImageStoreTest, UnnumberedImagesAreKnownByTheirIdentity)
{
    const ImageHandle first = m_store.createBlankImage(kUnnumbered, 3, 2);
    const ImageHandle second = m_store.createBlankImage(kUnnumbered, 6, 4);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_GE(first, kFirstIdentity);
    // Growing the table far does not make the identity a slot number.
    ASSERT_NE(m_store.createBlankImage(100000, 1, 1), 0);
    EXPECT_EQ(m_store.selectImage(first), first);
    EXPECT_EQ(m_store.currentImageWidth(), 3);
    EXPECT_EQ(m_store.saveImageFile(second, path("second.bmp"), kBmpKey, 0), 1);
    EXPECT_EQ(testing::readBytes(path("second.bmp")).size(), 54u + 20 * 4);
    m_store.releaseImage(first);
    EXPECT_EQ(m_store.selectImage(first), 0);
    m_store.releaseImage(kUnnumbered); // ignored
    m_store.releaseImage(77);          // empty: ignored
}

TEST_F(ImageStoreTest, SavesBmpAndJpegAndRefusesTheRest)
{
    ASSERT_NE(m_store.createBlankImage(1, 1, 1), 0);
    EXPECT_EQ(m_store.saveImageFile(1, path("one.bmp"), kBmpKey, 5), 1);
    const Bytes bmp = testing::readBytes(path("one.bmp"));
    ASSERT_EQ(bmp.size(), 58u);
    EXPECT_EQ(bmp[2], 58);
    EXPECT_EQ(bmp[34], 4);

    m_store.storeImage(2, testing::gradient(40, 30));
    EXPECT_EQ(m_store.saveImageFile(2, path("two.jpg"), kJpegKey, 12), 1);
    EXPECT_EQ(testing::readBytes(path("two.jpg")), encodeJpeg(*m_store.image(2), 10).value());
    EXPECT_EQ(kJpegKey, 0x4745504Au);

    EXPECT_EQ(m_store.saveImageFile(2, path("two.png"), makeEncoderKey("PNG "), 5), 0);
    EXPECT_EQ(m_store.saveImageFile(9, path("empty.bmp"), kBmpKey, 5), 0);
    EXPECT_EQ(m_store.saveImageFile(2, "", kBmpKey, 5), 0);
    EXPECT_EQ(m_store.saveImageFile(2, path("no-such-folder/x.bmp"), kBmpKey, 5), 0);
    // Registering the JPEG encoder again changes nothing.
    m_store.registerEncoder(jpegEncoder());
    EXPECT_EQ(m_store.saveImageFile(2, path("again.jpg"), kJpegKey, 7), 1);
}

TEST_F(ImageStoreTest, DecodersAreAskedInRegistrationOrder)
{
    const Bytes png = testing::makePng(3, 3, std::vector<int>(27, 50), {.colourType = 2});
    m_store.clearDecoders();
    EXPECT_EQ(m_store.loadImageData(0, png), 0);
    EXPECT_NE(m_store.loadImageData(0, encodeBmp(Image(2, 2)).value()), 0); // BMP needs no decoder
    m_store.registerDecoder(pngDecoder());
    m_store.registerDecoder(pngDecoder());
    EXPECT_NE(m_store.loadImageData(0, png), 0);
    EXPECT_EQ(m_store.currentImageWidth(), 3);
}

TEST_F(ImageStoreTest, ScaleReplacesTheSlotUnlessTheSizeIsTheSame)
{
    const ImageHandle original = m_store.storeImage(500, testing::gradient(100, 80));
    ASSERT_NE(m_store.createBlankImage(2, 3, 3), 0); // now current
    EXPECT_EQ(m_store.scaleImage(500, 100, 80), original);
    EXPECT_EQ(m_store.currentImageWidth(), 3); // unchanged

    const ImageHandle scaled = m_store.scaleImage(500, 50, 40);
    ASSERT_NE(scaled, 0);
    EXPECT_NE(scaled, original);
    EXPECT_EQ(m_store.currentImageWidth(), 50);
    EXPECT_EQ(m_store.imageByHandle(original), nullptr);
    EXPECT_EQ(m_store.scaleImage(500, 0, 40), 0);
    EXPECT_EQ(m_store.image(500)->width(), 50);
    EXPECT_EQ(m_store.scaleImage(44, 10, 10), 0);
}

TEST_F(ImageStoreTest, RotateCopyLeavesTheSourceAndMakesTheResultCurrent)
{
    m_store.storeImage(501, testing::distinctPixels(64, 48));
    const ImageHandle turned = m_store.rotateImageCopy(501, 90);
    ASSERT_NE(turned, 0);
    EXPECT_EQ(m_store.currentImageWidth(), 48);
    EXPECT_EQ(m_store.currentImageHeight(), 64);
    EXPECT_EQ(m_store.image(turned)->pixel(47, 0), m_store.image(501)->pixel(0, 0));
    EXPECT_EQ(m_store.image(501)->width(), 64);
    const ImageHandle back = m_store.rotateImageCopy(turned, 270);
    EXPECT_TRUE(m_store.image(back)->samePixels(*m_store.image(501)));
    EXPECT_EQ(m_store.rotateImageCopy(501, 45), 0);
    EXPECT_EQ(m_store.rotateImageCopy(400, 90), 0);
    m_store.releaseImage(turned);
    m_store.releaseImage(back);
}

TEST(Colour, ComposeAndComponents)
{
    EXPECT_EQ(composeColour(255, 0, 0), 255u);
    EXPECT_EQ(composeColour(1, 2, 3), 0x030201u);
    EXPECT_EQ(colourBlue(16711680), 255);
    EXPECT_EQ(colourRed(16711680), 0);
    EXPECT_EQ(colourGreen(0x00AB1234), 0x12);
    static_assert(composeColour(0x12, 0x34, 0x56) == 0x563412);
}

} // namespace
} // namespace pf::imaging
