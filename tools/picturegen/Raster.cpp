// The rasteriser: exact transforms, and outlines filled in fixed-point arithmetic so that every
// machine covers the same pixels.

#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace picturegen {

Affine Affine::turn(int adjacent, int opposite, int hypotenuse)
{
    const double c = double(adjacent) / hypotenuse, s = double(opposite) / hypotenuse;
    return {c, s, -s, c, 0, 0};
}

QPointF Affine::map(QPointF p) const
{
    return {m11 * p.x() + m21 * p.y() + dx, m12 * p.x() + m22 * p.y() + dy};
}

std::vector<QPointF> Affine::map(const std::vector<QPointF> &points) const
{
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const QPointF &p : points)
        out.push_back(map(p));
    return out;
}

Affine Affine::inverted() const
{
    // A pure scale or shift is undone exactly, without going through the determinant.
    if (m12 == 0 && m21 == 0)
        return {1 / m11, 0, 0, 1 / m22, -dx / m11, -dy / m22};
    const double det = m11 * m22 - m12 * m21;
    return {m22 / det,
            -m12 / det,
            -m21 / det,
            m11 / det,
            (m21 * dy - m22 * dx) / det,
            (m12 * dx - m11 * dy) / det};
}

Affine Affine::operator*(const Affine &then) const
{
    const Affine &o = then;
    return {m11 * o.m11 + m12 * o.m21,      m11 * o.m12 + m12 * o.m22,
            m21 * o.m11 + m22 * o.m21,      m21 * o.m12 + m22 * o.m22,
            dx * o.m11 + dy * o.m21 + o.dx, dx * o.m12 + dy * o.m22 + o.dy};
}

namespace {

// Outline coordinates are snapped to 1/64 pixel, and an edge is followed down its rows in
// 16.16 fixed point: integer arithmetic from there on, the same on every machine.
constexpr int snap = 64;
constexpr std::int64_t one = 65536;
constexpr std::int64_t snapToFixed = one / snap;

// Far outside any picture, and small enough that no product below overflows.
constexpr double farOut = 1 << 20;

std::int64_t snapped(double v)
{
    return std::int64_t(std::floor(std::clamp(v, -farOut, farOut) * snap + 0.5));
}

// Rounded down to whole units of `unit`, also below zero.
std::int64_t floorDiv(std::int64_t v, std::int64_t unit)
{
    return v >= 0 ? v / unit : -((-v + unit - 1) / unit);
}

struct Crossing
{
    std::int64_t x; // 16.16, half a pixel to the right: its integer part is the first pixel
                    // whose centre lies right of the edge
    int direction;  // +1 where the outline runs down, -1 where it runs up
};

} // namespace

Mask fillContours(int width, int height, const std::vector<Contour> &contours, FillRule rule)
{
    Mask m(width, height);
    std::vector<std::vector<Crossing>> rows(std::size_t(std::max(height, 0)));
    for (const Contour &c : contours)
        for (std::size_t i = 0; i < c.size(); ++i) {
            std::int64_t ax = snapped(c[i].x()), ay = snapped(c[i].y());
            std::int64_t bx = snapped(c[(i + 1) % c.size()].x());
            std::int64_t by = snapped(c[(i + 1) % c.size()].y());
            if (ay == by)
                continue; // horizontal: crosses no row's centre line
            const int direction = ay < by ? 1 : -1;
            if (ay > by) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            // The rows whose centre line lies below the upper end and not below the lower
            // one, so that an outline through a vertex crosses the row once.
            const std::int64_t first = std::max<std::int64_t>(0, floorDiv(ay + snap / 2, snap));
            const std::int64_t last =
                std::min<std::int64_t>(height - 1, floorDiv(by - snap / 2, snap));
            if (first > last)
                continue;
            const std::int64_t slope = std::int64_t(double(bx - ax) / double(by - ay) * one);
            const std::int64_t centreY = first * one + one / 2;
            std::int64_t x = ax * snapToFixed + one / 2 +
                             floorDiv(slope * (centreY - ay * snapToFixed), one);
            for (std::int64_t y = first; y <= last; ++y, x += slope)
                rows[std::size_t(y)].push_back({x, direction});
        }
    for (int y = 0; y < height; ++y) {
        std::vector<Crossing> &crossings = rows[std::size_t(y)];
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing &l, const Crossing &r) { return l.x < r.x; });
        // A pixel is inside by the crossings strictly left of its centre.
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            const bool inside = rule == FillRule::OddEven ? (i % 2 == 0) : winding != 0;
            if (!inside)
                continue;
            const auto pixel = [&](std::int64_t fx) {
                return int(std::clamp<std::int64_t>(floorDiv(fx, one), 0, width));
            };
            for (int x = pixel(crossings[i].x); x < pixel(crossings[i + 1].x); ++x)
                m.set(x, y);
        }
    }
    return m;
}

namespace {

// The pixels of segment a-b, one per column (or row) whose centre line the segment crosses
// from a on, up to but not including b's, so that joined segments share no pixel.
void strokeSegment(Mask &m, QPointF a, QPointF b)
{
    const double ddx = b.x() - a.x(), ddy = b.y() - a.y();
    const bool flat = std::abs(ddx) >= std::abs(ddy);
    // Along the main direction u, across it v.
    const double ua = flat ? a.x() : a.y(), ub = flat ? b.x() : b.y();
    const double va = flat ? a.y() : a.x();
    const double slope = flat ? (ddx == 0 ? 0 : ddy / ddx) : ddx / ddy;
    const int step = ub > ua ? 1 : -1;
    // The first and the last pixel centre line on the way from ua towards ub (ub excluded).
    int u = step > 0 ? int(std::ceil(ua - 0.5)) : int(std::floor(ua - 0.5));
    for (;; u += step) {
        const double cu = u + 0.5;
        if (step > 0 ? cu >= ub : cu <= ub)
            break;
        const int v = int(std::floor(va + (cu - ua) * slope));
        if (flat)
            m.set(u, v);
        else
            m.set(v, u);
    }
}

} // namespace

Mask strokeLine(int width, int height, const Contour &points, bool closed)
{
    Mask m(width, height);
    if (points.empty())
        return m;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        strokeSegment(m, points[i], points[i + 1]);
    if (closed)
        strokeSegment(m, points.back(), points.front());
    else
        m.set(int(std::floor(points.back().x())), int(std::floor(points.back().y())));
    return m;
}

Mask ellipseMask(int width, int height, const Affine &t, double cx, double cy, double rx, double ry,
                 bool outline)
{
    if (outline) {
        // Points around the edge from the rational parametrisation of the circle, a quarter
        // at a time: exact arithmetic, no sine or cosine.
        const int perQuarter = 4 * int(std::ceil(std::max(rx, ry)));
        Contour ring;
        for (int quarter = 0; quarter < 4; ++quarter)
            for (int k = 0; k < perQuarter; ++k) {
                const double s = double(k) / perQuarter;
                const double c = (1 - s * s) / (1 + s * s), n = 2 * s / (1 + s * s);
                const double ux = quarter % 2 == 0 ? c : -n, uy = quarter % 2 == 0 ? n : c;
                const double sx = quarter < 2 ? ux : -ux, sy = quarter < 2 ? uy : -uy;
                ring.push_back(t.map(QPointF(cx + rx * sx, cy + ry * sy)));
            }
        return strokeLine(width, height, ring, true);
    }
    const Affine back = t.inverted();
    Mask m(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QPointF p = back.map(QPointF(x + 0.5, y + 0.5));
            const double u = (p.x() - cx) / rx, v = (p.y() - cy) / ry;
            m.set(x, y, u * u + v * v <= 1.0);
        }
    return m;
}

} // namespace picturegen
