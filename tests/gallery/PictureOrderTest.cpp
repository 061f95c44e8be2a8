// The order by the date taken: EXIF dates with and without their offset,
// pictures without one, and pictures taken at the same second.

#include "gallery/PictureOrder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace pf::gallery {
namespace {

// Dates without an offset are local times: the tests pin the zone.
class PictureOrderTest : public ::testing::Test {
protected:
    PictureOrderTest()
    {
        if (const char* zone = std::getenv("TZ"))
            m_zone = zone;
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    ~PictureOrderTest() override
    {
        if (m_zone)
            ::setenv("TZ", m_zone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_zone;
};

TEST_F(PictureOrderTest, ExifDatesBecomeSecondsWithTheirOffsetOrAsLocalTime)
{
    constexpr std::int64_t kNoonUtc = 1'782'907'200; // 2026-07-01 12:00:00 UTC
    struct Case {
        const char* date;
        const char* offset;
        std::optional<std::int64_t> seconds;
        const char* why;
    };
    const Case cases[] = {
        {"2026:07:01 12:00:00", "+00:00", kNoonUtc, "UTC"},
        {"2026:07:01 14:00:00", "+02:00", kNoonUtc, "east of UTC"},
        {"2026:07:01 06:30:00", "-05:30", kNoonUtc, "west of UTC, with minutes"},
        {"2026:07:01 14:00:00", "", kNoonUtc, "no offset: Berlin's summer time"},
        {"2026:07:01 14:00:00", "garbage", kNoonUtc, "an unusable offset is none"},
        {"2026-07-01 12:00:00", "+00:00", kNoonUtc, "dashes in the date"},
        {"", "", std::nullopt, "no date"},
        {"0000:00:00 00:00:00", "", std::nullopt, "a camera's empty date"},
        {"2026:13:01 12:00:00", "", std::nullopt, "month 13"},
        {"2026:07:01", "", std::nullopt, "no time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(exifSeconds(c.date, c.offset), c.seconds);
    }
}

TEST_F(PictureOrderTest, OrdersByTimeThenByNameWithoutRegardToCase)
{
    // Two cameras on one day: their file names say nothing of the order.
    PictureList list{SourceMode::SingleFiles, "", {}};
    for (const char* path :
         {"/kamera/DSC_0002.JPG", "/telefon/IMG_0100.jpg", "/kamera/DSC_0001.JPG",
          "/telefon/img_0099.jpg", "/b/gleich.jpg", "/a/Gleich.jpg"})
        list.rows.push_back({path, "", "", ""});
    const std::vector<std::int64_t> taken = {300, 200, 100, 250, 50, 50};
    // 50 twice: "Gleich.jpg" and "gleich.jpg" compare equal without case,
    // so they keep the order they were listed in.
    EXPECT_EQ(dateOrder(list, taken), (std::vector<int>{4, 5, 2, 1, 3, 0}));
    const PictureList ordered = reordered(list, dateOrder(list, taken));
    EXPECT_EQ(ordered.rows[0].name, "/b/gleich.jpg");
    EXPECT_EQ(ordered.rows[5].name, "/kamera/DSC_0002.JPG");
    EXPECT_EQ(ordered.sourceMode, SourceMode::SingleFiles);
}

} // namespace
} // namespace pf::gallery
