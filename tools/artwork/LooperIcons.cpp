#include "tools/artwork/LooperIcons.h"

#include <cmath>

namespace Artwork::LooperIcons
{
namespace
{
using Point = juce::Point<float>;
constexpr float halfPi = juce::MathConstants<float>::halfPi;

// Twice the signed area with y down: positive runs clockwise on screen.
float signedArea(const std::vector<Point>& points)
{
    float sum = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Point a = points[i], b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Solids run clockwise and holes the other way, so the non-zero rule fills
// overlapping solids and leaves holes open.
void addPolygon(juce::Path& path, std::vector<Point> points, bool solid = true)
{
    if ((signedArea(points) > 0.0f) != solid)
        std::reverse(points.begin(), points.end());
    path.startNewSubPath(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubPath();
}

void addCircle(juce::Path& path, Point centre, float radius, bool solid = true)
{
    // Four cubic quarters, clockwise from the top for a solid.
    const float k = 0.5522848f * radius;
    const float s = solid ? 1.0f : -1.0f;
    const float cx = centre.x, cy = centre.y, r = radius;
    path.startNewSubPath(cx, cy - r);
    path.cubicTo(cx + s * k, cy - r, cx + s * r, cy - k, cx + s * r, cy);
    path.cubicTo(cx + s * r, cy + k, cx + s * k, cy + r, cx, cy + r);
    path.cubicTo(cx - s * k, cy + r, cx - s * r, cy + k, cx - s * r, cy);
    path.cubicTo(cx - s * r, cy - k, cx - s * k, cy - r, cx, cy - r);
    path.closeSubPath();
}

void addRing(juce::Path& path, Point centre, float outer, float inner)
{
    addCircle(path, centre, outer, true);
    addCircle(path, centre, inner, false);
}

// A straight band of even width from a to b.
void addBar(juce::Path& path, Point a, Point b, float width)
{
    const Point d = (b - a) / a.getDistanceFrom(b);
    const Point n(-d.y * width / 2.0f, d.x * width / 2.0f);
    addPolygon(path, { a + n, b + n, b - n, a - n });
}

// Horizontal stretch about the centre to the table's width-to-height ratio.
juce::Path withAspect(const juce::Path& path, float aspect)
{
    const auto bounds = path.getBounds();
    const float k = aspect * bounds.getHeight() / bounds.getWidth();
    juce::Path out(path);
    out.applyTransform(juce::AffineTransform::translation(-bounds.getCentreX(), 0.0f)
                           .scaled(k, 1.0f)
                           .translated(bounds.getCentreX(), 0.0f));
    return out;
}

// Drawn with y down from 0 to 960; stored from -960 to 0.
juce::Path inGrid960(juce::Path path)
{
    path.applyTransform(juce::AffineTransform::translation(0.0f, -960.0f));
    return path;
}

juce::Path roundedTriangle(Point apex, Point top, Point bottom, float radius)
{
    juce::Path sharp;
    addPolygon(sharp, { apex, top, bottom });
    return sharp.createPathWithRoundedCorners(radius);
}

juce::Path metronome()
{
    // Grid 512 high, y down.
    juce::Path p;
    const std::vector<Point> outer = { { 150, 40 }, { 250, 40 }, { 362, 462 }, { 38, 462 } };
    // The same trapezoid 34 units in: each edge moved along its inward normal.
    const float band = 34.0f;
    std::vector<Point> inner;
    for (size_t i = 0; i < outer.size(); ++i)
    {
        const Point prev = outer[(i + outer.size() - 1) % outer.size()], here = outer[i],
                    next = outer[(i + 1) % outer.size()];
        auto inward = [](Point a, Point b) {
            const Point d = (b - a) / a.getDistanceFrom(b);
            return Point(-d.y, d.x); // clockwise outline: the inside is on this side
        };
        const Point n1 = inward(prev, here), n2 = inward(here, next);
        // Intersection of the two moved edges.
        const Point a1 = prev + n1 * band, b1 = here + n1 * band, a2 = here + n2 * band, b2 = next + n2 * band;
        const Point d1 = b1 - a1, d2 = b2 - a2;
        const float t = ((a2.x - a1.x) * d2.y - (a2.y - a1.y) * d2.x) / (d1.x * d2.y - d1.y * d2.x);
        inner.push_back(a1 + d1 * t);
    }
    addPolygon(p, outer, true);
    addPolygon(p, inner, false);
    // Feet.
    addPolygon(p, { { 62, 450 }, { 112, 450 }, { 112, 500 }, { 62, 500 } });
    addPolygon(p, { { 288, 450 }, { 338, 450 }, { 338, 500 }, { 288, 500 } });
    // The pendulum from the lower middle to a ring outside the body.
    const Point ring(392, 112), pivot(200, 392);
    const Point towards = (ring - pivot) / pivot.getDistanceFrom(ring);
    addBar(p, pivot, ring - towards * 27.0f, 28.0f);
    addRing(p, ring, 38.0f, 19.0f);
    // The bob on the rod.
    addPolygon(p, { pivot + (ring - pivot) * 0.42f + Point(-30, -20), pivot + (ring - pivot) * 0.42f + Point(20, -30),
                    pivot + (ring - pivot) * 0.42f + Point(30, 20), pivot + (ring - pivot) * 0.42f + Point(-20, 30) });
    return withAspect(p, 0.853f);
}

juce::Path rewind()
{
    // Two triangles 323 x 426, starting 402 apart in a 725-wide box.
    juce::Path p;
    const float left = 117.5f, top = 267.0f, bottom = 693.0f;
    for (float x : { left, left + 402.0f })
        p.addPath(roundedTriangle({ x, 480 }, { x + 323.0f, top }, { x + 323.0f, bottom }, 40.0f));
    return inGrid960(withAspect(p, 1.702f));
}

juce::Path play()
{
    const juce::Path p = roundedTriangle({ 694, 480 }, { 280, 255 }, { 280, 705 }, 30.0f);
    return inGrid960(withAspect(p, 0.812f));
}

juce::Path record()
{
    juce::Path p;
    addCircle(p, { 480, 480 }, 320.0f);
    return inGrid960(p);
}

juce::Path loop()
{
    juce::Path p;
    // Upper arrow to the right, its tail bending down at the left.
    addPolygon(p, { { 200, 520 }, { 200, 240 }, { 660, 240 }, { 660, 150 }, { 800, 280 }, { 660, 410 }, { 660, 320 },
                    { 280, 320 }, { 280, 520 } });
    // Lower arrow to the left, its tail bending up at the right: the upper one turned half round.
    std::vector<Point> lower = { { 200, 520 }, { 200, 240 }, { 660, 240 }, { 660, 150 }, { 800, 280 },
                                 { 660, 410 }, { 660, 320 }, { 280, 320 }, { 280, 520 } };
    for (auto& q : lower)
        q = { 1000.0f - q.x, 960.0f - q.y };
    addPolygon(p, lower);
    return inGrid960(withAspect(p, 0.907f));
}

juce::Path snap()
{
    // Stored upright: arrows down and up at a horizontal bar; the button turns it a quarter.
    juce::Path p;
    addPolygon(p, { { 192, 452 }, { 768, 452 }, { 768, 508 }, { 192, 508 } });
    addPolygon(p, { { 452, 120 }, { 508, 120 }, { 508, 300 }, { 600, 300 }, { 480, 420 }, { 360, 300 }, { 452, 300 } });
    addPolygon(p, { { 452, 840 }, { 508, 840 }, { 508, 660 }, { 600, 660 }, { 480, 540 }, { 360, 660 }, { 452, 660 } });
    return inGrid960(withAspect(p, 0.8f));
}

juce::Path scissors()
{
    juce::Path p;
    const Point upper(250, 230), lower(250, 730);
    for (const auto& [ring, tip] : { std::pair<Point, Point> { upper, { 880, 860 } }, { lower, { 880, 100 } } })
    {
        addRing(p, ring, 130.0f, 80.0f);
        // A blade from the handle's band past the pivot to its point.
        const Point d = (tip - ring) / ring.getDistanceFrom(tip);
        const Point n(-d.y, d.x);
        const Point base = ring + d * 105.0f;
        addPolygon(p, { base + n * 46.0f, tip, base - n * 46.0f });
    }
    addCircle(p, { 500, 480 }, 40.0f);
    return inGrid960(withAspect(p, 1.0f));
}

juce::Path magnifier(bool plus)
{
    juce::Path p;
    const Point centre(400, 400);
    addRing(p, centre, 280.0f, 208.0f);
    addBar(p, centre + Point(172, 172), { 864, 864 }, 96.0f);
    addPolygon(p, { { 290, 372 }, { 510, 372 }, { 510, 428 }, { 290, 428 } });
    if (plus)
        addPolygon(p, { { 372, 290 }, { 428, 290 }, { 428, 510 }, { 372, 510 } });
    return inGrid960(withAspect(p, 1.0f));
}

juce::Path menu()
{
    // Three bars 752 x 73 with round ends, 213 apart centre to centre.
    juce::Path p;
    for (float centre : { 267.0f, 480.0f, 693.0f })
        p.addRoundedRectangle(104.0f, centre - 36.5f, 752.0f, 73.0f, 36.5f);
    return inGrid960(p);
}

juce::Path close()
{
    juce::Path p;
    for (float angle : { halfPi / 2.0f, -halfPi / 2.0f })
    {
        juce::Path bar;
        bar.addRoundedRectangle(-360.0f, -42.0f, 720.0f, 84.0f, 42.0f);
        bar.applyTransform(juce::AffineTransform::rotation(angle).translated(480.0f, 480.0f));
        p.addPath(bar);
    }
    return inGrid960(withAspect(p, 1.0f));
}
} // namespace

std::vector<Icon> build()
{
    return { { "metronome", metronome() }, { "rewind", rewind() }, { "play", play() },
             { "record", record() },       { "loop", loop() },     { "snap", snap() },
             { "scissors", scissors() },   { "zoomIn", magnifier(true) },
             { "zoomOut", magnifier(false) }, { "menu", menu() },  { "close", close() } };
}

bool writeSource(const juce::File& file)
{
    juce::String source;
    source << "// Generated by brelanza_make_artwork: the looper's button icons in JUCE's path-data format.\n"
           << "#include \"looper/ui/VorloIconData.h\"\n\n"
           << "namespace VorloIconData\n{\nnamespace\n{\n";
    const auto icons = build();
    juce::StringArray names;
    std::vector<size_t> sizes;
    for (const auto& icon : icons)
    {
        juce::MemoryOutputStream bytes;
        icon.path.writePathToStream(bytes);
        source << "const unsigned char " << icon.name << "Data[] = {";
        const auto* data = static_cast<const unsigned char*>(bytes.getData());
        for (size_t i = 0; i < bytes.getDataSize(); ++i)
            source << (i % 24 == 0 ? "\n    " : "") << static_cast<int>(data[i]) << ",";
        source << "\n};\n\n";
        names.add(icon.name);
        sizes.push_back(bytes.getDataSize());
    }
    source << "} // namespace\n\n"
           << "const void* getData(Icon icon, size_t& size)\n{\n    switch (icon)\n    {\n";
    for (int i = 0; i < names.size(); ++i)
        source << "        case Icon::" << names[i] << ": size = " << static_cast<int>(sizes[static_cast<size_t>(i)])
               << "; return " << names[i] << "Data;\n";
    source << "    }\n    size = 0;\n    return nullptr;\n}\n} // namespace VorloIconData\n";

    if (file.existsAsFile() && file.loadFileAsString() == source)
        return true;
    return file.getParentDirectory().createDirectory() && file.replaceWithText(source, false, false, "\n");
}
} // namespace Artwork::LooperIcons
