#include "tools/qvb_picture.h"

#include <algorithm>
#include <cmath>

namespace {

// Scales both sides by the same factor so that neither passes its bound
// (a bound of 0 leaves that side free); at least one dot each.
void fit_within(ViewSize* size, int max_width, int max_height) {
    double scale = 1.0;
    if (max_width > 0 && size->width > max_width) {
        scale = std::min(scale, double(max_width) / size->width);
    }
    if (max_height > 0 && size->height > max_height) {
        scale = std::min(scale, double(max_height) / size->height);
    }
    if (scale < 1.0) {
        size->width = std::max(1, int(std::floor(size->width * scale)));
        size->height = std::max(1, int(std::floor(size->height * scale)));
    }
}

// Weights of the source dots that output dot i of n covers, for a source of
// m dots: the interval [i m / n, (i + 1) m / n).
void add_span(int i, int n, int m, std::vector<std::pair<int, float>>* weights) {
    const double start = double(i) * m / n;
    const double end = double(i + 1) * m / n;
    weights->clear();
    for (int s = int(std::floor(start)); s < m && s < end; ++s) {
        const double w = std::min(end, double(s + 1)) - std::max(start, double(s));
        if (w > 0) {
            weights->push_back({s, float(w / (end - start))});
        }
    }
}

} // namespace

ViewSize view_size(int picture_width, int picture_height, const QvbOptions& o) {
    const int across = qvb_width_for_code(o.width_code);
    const int down = qvb_height_for_code(o.height_code);
    ViewSize size{across > 0 ? across : picture_width, down > 0 ? down : picture_height};
    if (o.turns % 2 == 1) {
        std::swap(size.width, size.height);
    }
    fit_within(&size, o.page_width, o.page_height);
    fit_within(&size, view_width_max, view_height_max);
    return size;
}

bool viewer_screen_for_adapter(const std::string& name, ViewerScreen* screen) {
    struct Named {
        const char* name;
        ViewerScreen screen;
    };
    static constexpr Named screens[] = {
        {"vga", {640, 480}}, {"ega", {640, 350}}, {"cga", {640, 200}}, {"hercules", {720, 348}}};
    for (const Named& n : screens) {
        if (name == n.name) {
            *screen = n.screen;
            return true;
        }
    }
    return false;
}

ViewSize view_size_on_screen(const ViewerScreen& screen, const QvbOptions& o) {
    // A dot of the viewer's screen is seen (4 / width) wide and (3 / height)
    // high, so a picture seen `shape` wide for each unit of height takes
    // shape x (3 / height) / (4 / width) dots for each line.
    const double shape = o.turns % 2 == 1 ? 3.0 / 4.0 : 4.0 / 3.0;
    const double dots_per_line = shape * 3.0 * screen.width / (4.0 * screen.height);
    const int across = screen.view_width(), down = screen.view_height();
    ViewSize size{};
    if (down * dots_per_line <= across) {
        size.height = down;
        size.width = std::clamp(int(std::lround(down * dots_per_line)), 1, across);
    } else {
        size.width = across;
        size.height = std::clamp(int(std::lround(across / dots_per_line)), 1, down);
    }
    fit_within(&size, o.page_width, o.page_height);
    fit_within(&size, view_width_max, view_height_max);
    return size;
}

GreyPicture resample(const GreyPicture& p, int width, int height) {
    // Across first, then down; each output dot is the mean of what it covers.
    GreyPicture across;
    across.width = width;
    across.height = p.height;
    across.grey.assign(size_t(width) * size_t(p.height), 0.0f);
    std::vector<std::pair<int, float>> weights;
    for (int x = 0; x < width; ++x) {
        add_span(x, width, p.width, &weights);
        for (int y = 0; y < p.height; ++y) {
            const float* in = p.grey.data() + size_t(y) * size_t(p.width);
            float sum = 0.0f;
            for (const auto& [s, w] : weights) {
                sum += in[s] * w;
            }
            across.grey[size_t(y) * size_t(width) + size_t(x)] = sum;
        }
    }
    GreyPicture out;
    out.width = width;
    out.height = height;
    out.grey.assign(size_t(width) * size_t(height), 0.0f);
    for (int y = 0; y < height; ++y) {
        add_span(y, height, p.height, &weights);
        float* row = out.grey.data() + size_t(y) * size_t(width);
        for (const auto& [s, w] : weights) {
            const float* in = across.grey.data() + size_t(s) * size_t(width);
            for (int x = 0; x < width; ++x) {
                row[x] += in[x] * w;
            }
        }
    }
    return out;
}

GreyPicture turn(const GreyPicture& p, int quarter_turns) {
    const int q = ((quarter_turns % 4) + 4) % 4;
    if (q == 0) {
        return p;
    }
    GreyPicture out;
    out.width = q == 2 ? p.width : p.height;
    out.height = q == 2 ? p.height : p.width;
    out.grey.resize(p.grey.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = 0, sy = 0;
            if (q == 1) { // clockwise: the left column becomes the top row
                sx = y;
                sy = p.height - 1 - x;
            } else if (q == 2) {
                sx = p.width - 1 - x;
                sy = p.height - 1 - y;
            } else {
                sx = p.width - 1 - y;
                sy = x;
            }
            out.grey[size_t(y) * size_t(out.width) + size_t(x)] =
                p.grey[size_t(sy) * size_t(p.width) + size_t(sx)];
        }
    }
    return out;
}

void adjust_tone(GreyPicture* p, const QvbOptions& o, const QvbSettings& s) {
    const float contrast = float(o.contrast) / 100.0f * float(s.contrast) / 100.0f;
    const float brightness = float(std::clamp(o.brightness + s.brightness, -100, 100)) * 2.55f;
    for (float& v : p->grey) {
        float t = (v - 127.5f) * contrast + 127.5f + brightness;
        t = std::clamp(t, 0.0f, 255.0f);
        v = o.negative != 0 ? 255.0f - t : t;
    }
}

BitImage dither(const GreyPicture& p, const QvbSettings& s) {
    BitImage image;
    image.width = p.width;
    image.height = p.height;
    image.bytes_per_row = (p.width + 7) / 8;
    image.rows.assign(size_t(image.bytes_per_row) * size_t(p.height), 0);
    // The error of a dot goes to neighbours on this row and up to two below;
    // three rows of errors, with two spare dots on each side.
    const int pad = 2;
    const size_t span = size_t(p.width + 2 * pad);
    std::vector<float> error(3 * span, 0.0f);
    const float threshold = float(s.threshold);
    for (int y = 0; y < p.height; ++y) {
        const bool backwards = s.serpentine && (y % 2 == 1);
        float* here = error.data();
        float* below = error.data() + span;
        float* below2 = error.data() + 2 * span;
        for (int i = 0; i < p.width; ++i) {
            const int x = backwards ? p.width - 1 - i : i;
            const int d = backwards ? -1 : 1; // the direction of travel
            const size_t e = size_t(x + pad);
            const float value = p.grey[size_t(y) * size_t(p.width) + size_t(x)] +
                                (s.dither == dither_none ? 0.0f : here[e]);
            const bool ink = value < threshold;
            if (ink) {
                image.rows[size_t(y) * size_t(image.bytes_per_row) + size_t(x >> 3)] |=
                    uint8_t(0x80 >> (x & 7));
            }
            const float err = value - (ink ? 0.0f : 255.0f);
            if (s.dither == dither_floyd_steinberg) {
                here[e + d] += err * 7.0f / 16.0f;
                below[e - d] += err * 3.0f / 16.0f;
                below[e] += err * 5.0f / 16.0f;
                below[e + d] += err * 1.0f / 16.0f;
            } else if (s.dither == dither_atkinson) {
                const float part = err / 8.0f;
                here[e + d] += part;
                here[e + 2 * d] += part;
                below[e - d] += part;
                below[e] += part;
                below[e + d] += part;
                below2[e] += part;
            }
        }
        // Move the rows of errors up by one.
        std::copy(error.begin() + std::ptrdiff_t(span), error.end(), error.begin());
        std::fill(error.begin() + std::ptrdiff_t(2 * span), error.end(), 0.0f);
    }
    return image;
}
