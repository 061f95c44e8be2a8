/*
 * Turns EXIF date strings into seconds since 1970 UTC and sorts a picture list by those seconds.
 * exifSeconds reads fixed character positions and checks their ranges. With a valid offset it
 * converts through timegm and subtracts the offset; otherwise it converts through mktime as local
 * time. dateOrder gives list indices sorted by taken seconds, then by lowercased file name.
 * reordered copies the rows in that order and keeps the source mode and folder.
 */
#include "gallery/PictureOrder.h"

#include "common/TextEncoding.h"

#include <algorithm>
#include <ctime>

namespace pf::gallery {

namespace {

// The decimal number of text[at, at + digits); -1 when it is not one.
int digitsAt(std::string_view text, std::size_t at, std::size_t digits)
{
    // The length is checked before any character is read, so a short text gives -1 instead of
    // reading past its end.
    if (at + digits > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        // For "07", value goes 0, then 0*10+7 = 7.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "+HH:MM" or "-HH:MM" as seconds east of UTC.
std::optional<int> offsetSeconds(std::string_view offset)
{
    if (offset.size() != 6 || (offset[0] != '+' && offset[0] != '-') || offset[3] != ':')
        return std::nullopt;
    const int hours = digitsAt(offset, 1, 2);
    const int minutes = digitsAt(offset, 4, 2);
    if (hours < 0 || hours > 14 || minutes < 0 || minutes > 59)
        return std::nullopt;
    // "+05:30" gives (5*60+30)*60 = 19800 seconds, and "-05:30" gives -19800.
    const int seconds = (hours * 60 + minutes) * 60;
    return offset[0] == '-' ? -seconds : seconds;
}

} // namespace

std::optional<std::int64_t> exifSeconds(std::string_view date, std::string_view offset)
{
    // "YYYY:MM:DD HH:MM:SS"; some writers use "-" in the date.
    if (date.size() < 19 || (date[4] != ':' && date[4] != '-') || date[7] != date[4] ||
        date[10] != ' ' || date[13] != ':' || date[16] != ':')
        return std::nullopt;
    // Only the first 19 characters are read, so any text after the seconds is ignored.
    const int year = digitsAt(date, 0, 4);
    const int month = digitsAt(date, 5, 2);
    const int day = digitsAt(date, 8, 2);
    const int hour = digitsAt(date, 11, 2);
    const int minute = digitsAt(date, 14, 2);
    const int second = digitsAt(date, 17, 2);
    if (year < 1800 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    if (const std::optional<int> east = offsetSeconds(offset))
        return static_cast<std::int64_t>(timegm(&fields)) - *east;
    fields.tm_isdst = -1; // as the local clock showed it, summer time or not
    return static_cast<std::int64_t>(mktime(&fields));
}

std::vector<int> dateOrder(const PictureList& pictures, const std::vector<std::int64_t>& taken)
{
    std::vector<int> order(pictures.size());
    std::vector<std::string> folded(pictures.size());
    for (std::size_t row = 0; row < pictures.size(); ++row) {
        order[row] = static_cast<int>(row);
        // Each name is folded once per row, not again on every comparison.
        folded[row] = text::asciiLower(entryFileName(pictures, row));
    }
    // The sort is stable, so rows with equal time and equal folded name keep their list order.
    std::stable_sort(order.begin(), order.end(), [&](int left, int right) {
        const auto l = static_cast<std::size_t>(left);
        const auto r = static_cast<std::size_t>(right);
        if (taken[l] != taken[r])
            return taken[l] < taken[r];
        return folded[l] < folded[r];
    });
    return order;
}

PictureList reordered(const PictureList& pictures, const std::vector<int>& order)
{
    PictureList result;
    result.sourceMode = pictures.sourceMode;
    result.sourceFolder = pictures.sourceFolder;
    result.rows.reserve(order.size());
    // The result has exactly order.size() rows, each copied from the index given.
    for (const int row : order)
        result.rows.push_back(pictures.rows[static_cast<std::size_t>(row)]);
    return result;
}

} // namespace pf::gallery
