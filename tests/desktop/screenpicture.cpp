/*
 * Clips the requested area to the image, then compares its pixels channel by channel. The two
 * rectangle searches share one histogram scan and differ only in the test they hand it. Text is
 * found in layers: ink is what departs from an area's commonest colour, lines are runs of rows
 * with ink, words are runs of columns with ink. The scans that read whole lines as QRgb need a
 * screen of 32 bits per pixel; the others go through pixel().
 */
#include "screenpicture.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace
{
// The tolerance is inclusive and holds for each channel alone: with 8, a red of 200 matches 208
// but not 209. Alpha is not compared.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QRect clipped(const QImage& screen, const QRect& area)
{
    return area.intersected(screen.rect());
}

// The largest rectangle inside area whose pixels are all wanted.
QRect largestRect(const QImage& screen, const QRect& area, const std::function<bool(QRgb)>& wanted)
{
    const QRect box = clipped(screen, area);
    if (box.isEmpty())
        return QRect();
    // Heights of wanted columns above each row, then the largest rectangle under each row's
    // histogram.
    QVector<int> heights(box.width(), 0);
    // Starts with area 0, so a bar without height never replaces it; of equal areas the one met
    // first stays.
    QRect best;
    QVector<int> stack;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int i = 0; i < box.width(); ++i) {
            heights[i] = wanted(line[box.left() + i]) ? heights[i] + 1 : 0;
        }
        // The last step of a row pushes box.width(), an index without a height, so the stack must
        // be emptied before the next row reads it.
        stack.clear();
        for (int i = 0; i <= box.width(); ++i) {
            const int height = i < box.width() ? heights[i] : 0;
            // The stack holds columns of rising height; a lower or equal one ends those before it.
            // Heights 2, 3, 1: at the 1, the 3 closes with width 1 (area 3), then the 2 reaches
            // over both columns (area 4). The extra column of height 0 closes what is left.
            while (!stack.isEmpty() && heights[stack.last()] >= height) {
                const int h = heights[stack.takeLast()];
                const int left = stack.isEmpty() ? 0 : stack.last() + 1;
                const int width = i - left;
                if (qint64(width) * h > qint64(best.width()) * best.height())
                    best = QRect(box.left() + left, y - h + 1, width, h);
            }
            stack.append(i);
        }
    }
    return best;
}
} // namespace

namespace ScreenPicture
{
QRect largestDarkRect(const QImage& screen, const QRect& area, int maxLevel)
{
    return largestRect(screen, area, [maxLevel](QRgb pixel) {
        return qRed(pixel) <= maxLevel && qGreen(pixel) <= maxLevel && qBlue(pixel) <= maxLevel;
    });
}

QRect largestRectOf(const QImage& screen, const QRect& area, QRgb colour, int tolerance)
{
    return largestRect(screen, area,
                       [colour, tolerance](QRgb pixel) { return near(pixel, colour, tolerance); });
}

// Colours are counted exactly, but ink must differ from the commonest by more than 40 in some
// channel, so faint shades near it do not count. An area of one single colour has no ink.
int inkPixels(const QImage& screen, const QRect& area)
{
    const QRect box = clipped(screen, area);
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[screen.pixel(x, y) & 0xffffff];
    }
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!near(screen.pixel(x, y), common, 40))
                ++ink;
        }
    }
    return ink;
}

int pixelsNear(const QImage& screen, const QRect& area, QRgb colour, int tolerance)
{
    const QRect box = clipped(screen, area);
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            count += near(screen.pixel(x, y), colour, tolerance) ? 1 : 0;
    }
    return count;
}

QList<QRect> inkLines(const QImage& screen, const QRect& area)
{
    const QRect box = clipped(screen, area);
    QList<QRect> lines;
    int top = -1;
    // The step past the last row counts as a row without ink, which closes a run that touches the
    // bottom edge.
    for (int y = box.top(); y <= box.bottom() + 1; ++y) {
        const bool ink =
            y <= box.bottom() && inkPixels(screen, QRect(box.left(), y, box.width(), 1)) > 0;
        if (ink && top < 0)
            top = y;
        if (ink || top < 0)
            continue;
        const QList<QRect> parts =
            inkWords(screen, QRect(box.left(), top, box.width(), y - top), 1);
        // A run one row high gives no parts, as each column is then a single pixel and its own
        // commonest colour.
        if (!parts.isEmpty())
            lines.append(QRect(parts.first().topLeft(), parts.last().bottomRight()));
        top = -1;
    }
    return lines;
}

// A gap is measured from the last column with ink. With minGap 2 and ink up to column 5, column 6
// leaves the word open and an empty column 7 ends it; ink at 7 would have joined it. The step past
// the right edge closes the last word whatever the gap.
QList<QRect> inkWords(const QImage& screen, const QRect& area, int minGap)
{
    const QRect box = clipped(screen, area);
    QList<QRect> words;
    int left = -1;
    int right = -1;
    for (int x = box.left(); x <= box.right() + 1; ++x) {
        const bool ink =
            x <= box.right() && inkPixels(screen, QRect(x, box.top(), 1, box.height())) > 0;
        if (ink) {
            if (left < 0)
                left = x;
            right = x;
        } else if (left >= 0 && (x - right >= minGap || x > box.right())) {
            words.append(QRect(left, box.top(), right - left + 1, box.height()));
            left = -1;
        }
    }
    return words;
}

// Only the part inside both pictures counts, and a channel may move by 8 before its pixel is taken
// as changed: 25 such pixels in a 10 by 10 box give 0.25.
double changedShare(const QImage& before, const QImage& after, const QRect& area)
{
    const QRect box = clipped(before, area).intersected(after.rect());
    if (box.isEmpty())
        return 0.0;
    int changed = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!near(before.pixel(x, y), after.pixel(x, y), 8))
                ++changed;
        }
    }
    return double(changed) / (double(box.width()) * box.height());
}

QList<QPoint> find(const QImage& screen, const QImage& picture, const QRect& area, int tolerance)
{
    QList<QPoint> places;
    const QImage pattern = picture.convertToFormat(QImage::Format_ARGB32);
    // The opaque pixels, the most distinctive first, so that most places fail at once.
    struct Sample {
        QPoint at;
        QRgb colour;
    };
    QVector<Sample> samples;
    for (int y = 0; y < pattern.height(); ++y) {
        for (int x = 0; x < pattern.width(); ++x) {
            const QRgb pixel = pattern.pixel(x, y);
            if (qAlpha(pixel) == 255)
                samples.append({QPoint(x, y), pixel});
        }
    }
    if (samples.size() < 8)
        return places;
    const QRgb first = samples.first().colour;
    // Pixels unlike the first opaque one are compared first, since that colour is often a plain
    // edge or ground that matches in many places.
    std::stable_partition(samples.begin(), samples.end(),
                          [first](const Sample& s) { return !near(s.colour, first, 16); });
    const QRect box = clipped(screen, area);
    // The picture must fit the box whole: with a height of 20 and a bottom row of 99, the last y
    // tried is 80.
    for (int y = box.top(); y + pattern.height() - 1 <= box.bottom(); ++y) {
        for (int x = box.left(); x + pattern.width() - 1 <= box.right(); ++x) {
            bool match = true;
            for (const Sample& sample : samples) {
                if (!near(screen.pixel(x + sample.at.x(), y + sample.at.y()), sample.colour,
                          tolerance)) {
                    match = false;
                    break;
                }
            }
            if (match)
                places.append(QPoint(x, y));
        }
    }
    return places;
}

// Grows a box pixel by pixel: strays at (3,4) and (7,9) give a box at (3,4), 5 wide and 6 high. It
// stays null when none stray.
QRect otherThan(const QImage& screen, const QRect& area, QRgb colour, int tolerance)
{
    const QRect box = clipped(screen, area);
    QRect found;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!near(line[x], colour, tolerance))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}
} // namespace ScreenPicture
