// A model terminal for the tests of the terminal host's pictures: it reads
// what the host writes as a terminal would, decoding kitty's graphics
// commands and sixel pictures from their own encodings (base64, sixel bands
// and colour registers) into pixels on the cells where they are placed, and
// keeping the text cells. It answers the host's questions as a kitty
// terminal, a sixel terminal or a terminal with neither. It is written from
// the protocols' descriptions, apart from the host's encoders, so that a
// test compares the host's output with what a terminal would make of it.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace hosts {

// The kind decides which pictures are decoded and how questions are answered; a plain terminal
// still counts the graphics commands it ignores.
enum class ModelKind { plain, kitty, sixel };

struct ModelCell {
    char32_t ch = U' ';
    uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;  // RGB, or 0xFFFFFFFF for the default
};

// Bytes pass one at a time through a state machine. Printable ones go to the cells at the cursor,
// while a finished control sequence goes to csi(), apc() or dcs(), which change the cursor,
// colours, images or sixel pixels and queue replies. Nothing is drawn until picture() puts the
// layers together, so a test can look at the screen after each feed.
class ModelTerminal {
  public:
    // Columns and rows must be at least 1, since the cursor is held within the last row by
    // subtracting one. The sixel layer has one entry for each screen pixel, not for each cell.
    ModelTerminal(ModelKind kind, unsigned columns, unsigned rows, unsigned cell_width,
                  unsigned cell_height)
        : kind_(kind), columns_(columns), rows_(rows), cell_w_(cell_width), cell_h_(cell_height),
          cells_(size_t(columns) * rows),
          sixel_(size_t(columns) * cell_width * rows * cell_height, unset) {}

    // Bytes the host wrote, in pieces as they come.
    void feed(const char* bytes, size_t count) {
        fed_ += count;
        // A sequence or a UTF-8 character may be cut anywhere between two calls, because the
        // parser's whole state is kept in members.
        for (size_t i = 0; i < count; ++i)
            step(uint8_t(bytes[i]));
    }

    // What the terminal answers, taken: the test writes it to the host.
    std::string take_replies() {
        std::string r;
        // The swap leaves the queue empty, so each answer is handed out once.
        r.swap(replies_);
        return r;
    }

    // The screen's pixels: black, the text cells' backgrounds (half-blocks
    // in their two colours), sixel pixels, kitty's images on top.
    pc::Frame picture() const {
        // The order of the three passes is the order of the layers: a later pass overwrites the
        // pixels of an earlier one.
        pc::Frame f;
        f.width = columns_ * cell_w_;
        f.height = rows_ * cell_h_;
        f.rgb.assign(size_t(f.width) * f.height * 3, 0);
        for (unsigned r = 0; r < rows_; ++r)
            for (unsigned c = 0; c < columns_; ++c) {
                const ModelCell& cell = cells_[size_t(r) * columns_ + c];
                for (unsigned y = 0; y < cell_h_; ++y) {
                    bool upper = y < cell_h_ / 2;
                    // The upper half-block is the one character whose shape is drawn. With cells
                    // 16 high its rows 0 to 7 take the foreground and 8 to 15 the background;
                    // other characters show just their background.
                    uint32_t colour = cell.ch == U'\u2580' && upper ? cell.fg : cell.bg;
                    if (colour == 0xFFFFFFFF) continue;
                    for (unsigned x = 0; x < cell_w_; ++x)
                        put(f, c * cell_w_ + x, r * cell_h_ + y, colour);
                }
            }
        for (unsigned y = 0; y < f.height; ++y)
            for (unsigned x = 0; x < f.width; ++x) {
                uint32_t v = sixel_[size_t(y) * f.width + x];
                if (v != unset) put(f, x, y, v);
            }
        // The map is ordered by id, so where two images overlap the one with the higher id is
        // seen.
        for (const auto& [id, image] : images_) {
            if (!image.placed) continue;
            for (unsigned y = 0; y < image.height; ++y)
                for (unsigned x = 0; x < image.width; ++x) {
                    unsigned px = image.column * cell_w_ + x, py = image.row * cell_h_ + y;
                    // An image may reach past the right or bottom edge; the part outside is cut
                    // off, not wrapped to the next row.
                    if (px >= f.width || py >= f.height) continue;
                    const uint8_t* s = image.rgb.data() + (size_t(y) * image.width + x) * 3;
                    std::memcpy(f.rgb.data() + (size_t(py) * f.width + px) * 3, s, 3);
                }
        }
        return f;
    }

    // Column and row count from 0 and are not checked against the screen.
    const ModelCell& cell(unsigned column, unsigned row) const {
        return cells_[size_t(row) * columns_ + column];
    }
    unsigned cells_with(char32_t ch) const {
        unsigned n = 0;
        for (const ModelCell& c : cells_)
            n += c.ch == ch;
        return n;
    }

    size_t bytes_fed() const { return fed_; }
    // An image sent again under its id replaces its map entry, so it counts once.
    unsigned kitty_images_placed() const {
        unsigned n = 0;
        for (const auto& [id, image] : images_)
            n += image.placed;
        return n;
    }
    // Each chunk counts as a command, and they are counted on terminals that ignore them too, so a
    // test can tell whether the host sent graphics at all.
    unsigned kitty_commands() const { return kitty_commands_; }
    unsigned sixel_pictures() const { return sixel_pictures_; }
    unsigned queries_answered() const { return queries_; }
    // Anything the protocols forbid that the host sent; empty when none.
    const std::string& faults() const { return faults_; }

  private:
    // Colours use the low 24 bits, so no real colour has this value. It means the default colour
    // in a cell and no pixel in the sixel layer.
    static constexpr uint32_t unset = 0xFFFFFFFF;

    // Column and row are the cell of the image's top-left corner, taken from the cursor when its
    // first chunk arrived.
    struct Image {
        unsigned width = 0, height = 0;
        std::vector<uint8_t> rgb;
        bool placed = false;
        unsigned column = 0, row = 0;
    };

    // The string state is shared by the strings that begin with ESC _, ESC P and ESC ]. In
    // string_escape an ESC was seen inside one, and the next byte tells whether it was the
    // terminator.
    enum class State { ground, escape, csi, string, string_escape };

    static void put(pc::Frame& f, unsigned x, unsigned y, uint32_t rgb) {
        uint8_t* p = f.rgb.data() + (size_t(y) * f.width + x) * 3;
        p[0] = uint8_t(rgb >> 16);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb);
    }

    void fault(const std::string& what) {
        // Once the text reaches 2000 characters further faults are dropped, so a badly broken
        // stream does not flood the test's message.
        if (faults_.size() < 2000) faults_ += what + "\n";
    }

    void step(uint8_t b) {
        switch (state_) {
        case State::ground:
            if (b == 0x1B) {
                state_ = State::escape;
            } else if (b >= 0x20 || b >= 0x80) {
                text_byte(b);
            } else if (b == '\r') {
                cursor_column_ = 0;
            } else if (b == '\n') {
                // A line feed keeps the column, and on the last row it stays there: the model does
                // not scroll.
                cursor_row_ = std::min(cursor_row_ + 1, rows_ - 1);
            }
            break;
        case State::escape:
            if (b == '[') {
                state_ = State::csi;
                sequence_.clear();
            } else if (b == '_' || b == 'P' || b == ']') {
                state_ = State::string;
                // Remembered until the terminator, where it decides whether the collected text is
                // a kitty command, a sixel picture or something to drop.
                string_kind_ = char(b);
                sequence_.clear();
            } else {
                state_ = State::ground;
            }
            break;
        case State::csi:
            // Parameters such as digits, semicolons and the question mark lie below 0x40, so the
            // first byte in this range ends the sequence and names the command.
            if (b >= 0x40 && b <= 0x7E) {
                csi(char(b));
                state_ = State::ground;
            } else {
                sequence_ += char(b);
            }
            break;
        case State::string:
            if (b == 0x1B) {
                state_ = State::string_escape;
            } else if (b == 0x07 && string_kind_ == ']') {
                state_ = State::ground;
            } else {
                sequence_ += char(b);
            }
            break;
        case State::string_escape:
            if (b == '\\') {
                if (string_kind_ == '_') apc();
                if (string_kind_ == 'P') dcs();
            } else {
                // The string is thrown away unread, and the byte after the ESC is consumed with
                // it.
                fault("a control string ended without ST");
            }
            state_ = State::ground;
            break;
        }
    }

    // Gathers UTF-8 across calls: a lead byte stores its low bits and how many bytes follow, and
    // each of those adds six bits. For the upper half-block, E2 gives 2, 96 makes it 0x96 and 80
    // makes it 0x2580, which is then written.
    void text_byte(uint8_t b) {
        if (utf8_left_ > 0 && (b & 0xC0) == 0x80) {
            utf8_ = (utf8_ << 6) | (b & 0x3F);
            if (--utf8_left_ == 0) write_char(utf8_);
            return;
        }
        if (b < 0x80) {
            write_char(b);
        } else if ((b & 0xE0) == 0xC0) {
            utf8_ = b & 0x1F;
            utf8_left_ = 1;
        } else if ((b & 0xF0) == 0xE0) {
            utf8_ = b & 0x0F;
            utf8_left_ = 2;
        } else if ((b & 0xF8) == 0xF0) {
            utf8_ = b & 0x07;
            utf8_left_ = 3;
        }
    }

    void write_char(char32_t c) {
        if (cursor_column_ < columns_ && cursor_row_ < rows_) {
            ModelCell& cell = cells_[size_t(cursor_row_) * columns_ + cursor_column_];
            cell.ch = c;
            cell.fg = fg_;
            cell.bg = bg_;
            // Text drawn over sixel pixels replaces them, as in xterm.
            for (unsigned y = 0; y < cell_h_; ++y)
                for (unsigned x = 0; x < cell_w_; ++x)
                    sixel_[size_t(cursor_row_ * cell_h_ + y) * columns_ * cell_w_ +
                           cursor_column_ * cell_w_ + x] = unset;
        }
        // The column may come to rest one past the last. Text arriving there is dropped, not
        // wrapped, until a carriage return or a cursor move brings it back.
        if (cursor_column_ < columns_) ++cursor_column_;
    }

    // Splits parameters at semicolons, an empty one reading as 0: "?1;;3" gives 1, 0, 3 and sets
    // private_form. The loop runs one step past the end to store the last number, so even an empty
    // string yields a single 0, which makes a bare ESC [ m a reset.
    std::vector<unsigned> numbers(const std::string& s, bool* private_form) const {
        std::vector<unsigned> n;
        size_t i = 0;
        *private_form = !s.empty() && s[0] == '?';
        if (*private_form) i = 1;
        unsigned v = 0;
        bool any = false;
        for (; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == ';') {
                n.push_back(any ? v : 0);
                v = 0;
                any = false;
            } else if (s[i] >= '0' && s[i] <= '9') {
                v = v * 10 + unsigned(s[i] - '0');
                any = true;
            }
        }
        return n;
    }

    // Takes n from 0 to 255. From 16 on there is a cube of six levels for each channel: 196 leaves
    // 180, which is 5, 0, 0 and so pure red. From 232 on come greys, from 8 up to 238.
    static uint32_t palette256(unsigned n) {
        static const uint32_t basic[16] = {
            0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
            0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        if (n < 16) return basic[n];
        if (n < 232) {
            static const unsigned levels[6] = {0, 95, 135, 175, 215, 255};
            n -= 16;
            return levels[n / 36] << 16 | levels[(n / 6) % 6] << 8 | levels[n % 6];
        }
        unsigned g = 8 + 10 * (n - 232);
        return g << 16 | g << 8 | g;
    }

    void sgr(const std::vector<unsigned>& n) {
        for (size_t i = 0; i < n.size(); ++i) {
            unsigned v = n[i];
            if (v == 0) {
                fg_ = bg_ = unset;
            } else if ((v == 38 || v == 48) && i + 1 < n.size()) {
                // Stays at the default colour when the form after 38 or 48 is neither a full RGB
                // triple nor a palette number.
                uint32_t colour = unset;
                if (n[i + 1] == 2 && i + 4 < n.size()) {
                    colour = n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4];
                    // Skips the parameters just used, or the colour's numbers would be read as
                    // attributes of their own. In 38;2;255;128;0 the loop goes on after the final
                    // 0.
                    i += 4;
                } else if (n[i + 1] == 5 && i + 2 < n.size()) {
                    colour = palette256(n[i + 2]);
                    i += 2;
                }
                (v == 38 ? fg_ : bg_) = colour;
            } else if (v >= 30 && v <= 37) {
                fg_ = palette256(v - 30);
            } else if (v >= 90 && v <= 97) {
                fg_ = palette256(v - 90 + 8);
            } else if (v >= 40 && v <= 47) {
                bg_ = palette256(v - 40);
            } else if (v >= 100 && v <= 107) {
                bg_ = palette256(v - 100 + 8);
            }
        }
    }

    void csi(char final_byte) {
        bool private_form = false;
        std::vector<unsigned> n = numbers(sequence_, &private_form);
        switch (final_byte) {
        case 'H':
            // Positions count from 1 on the wire and from 0 here. A missing or zero value means 1,
            // and one beyond the screen is held at its edge.
            cursor_row_ = std::min(std::max(n.size() > 0 ? n[0] : 1, 1u), rows_) - 1;
            cursor_column_ = std::min(std::max(n.size() > 1 ? n[1] : 1, 1u), columns_) - 1;
            break;
        case 'J':
            if (!private_form && n.size() == 1 && n[0] == 2) {
                // Text and sixel pixels go; kitty's images stay, as they do
                // where the terminal does not delete them.
                for (ModelCell& c : cells_)
                    c = ModelCell{U' ', unset, bg_};
                std::fill(sixel_.begin(), sixel_.end(), unset);
            }
            break;
        case 'm': sgr(n); break;
        case 'c':
            if (!private_form && (n.empty() || n[0] == 0)) {
                // Attribute 4 in this answer is how a terminal says that it can show sixel.
                replies_ += kind_ == ModelKind::sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
                ++queries_;
            }
            break;
        case 't':
            if (!private_form && n.size() == 1 && n[0] == 14) {
                // The text area in pixels, height first: 10 rows of 16 and 40 columns of 8 are
                // answered as 4;160;320.
                replies_ += "\x1b[4;" + std::to_string(rows_ * cell_h_) + ";" +
                            std::to_string(columns_ * cell_w_) + "t";
                ++queries_;
            }
            break;
        case 'S':
            // The private form asks about graphics limits, where a second parameter of 1 means
            // read. Item 1 is the number of colour registers and item 2 the largest picture; the 0
            // in each answer means success.
            if (private_form && kind_ == ModelKind::sixel && n.size() >= 2 && n[1] == 1) {
                if (n[0] == 1) replies_ += "\x1b[?1;0;256S";
                if (n[0] == 2) replies_ += "\x1b[?2;0;4096;4096S";
                ++queries_;
            }
            break;
        // Other sequences are passed over without a fault, so the host may send modes the model
        // does not follow.
        default: break;
        }
    }

    static int base64_value(char c) {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    }

    // Appends to out, and fails on a length that is not a multiple of four, a foreign character,
    // or a digit after padding within a group. What was decoded before the failure stays in out.
    bool base64_decode(const std::string& text, std::vector<uint8_t>* out) {
        if (text.size() % 4 != 0) return false;
        for (size_t i = 0; i < text.size(); i += 4) {
            int v[4];
            unsigned pad = 0;
            for (int k = 0; k < 4; ++k) {
                char c = text[i + k];
                if (c == '=') {
                    v[k] = 0;
                    ++pad;
                } else {
                    v[k] = base64_value(c);
                    if (v[k] < 0 || pad > 0) return false;
                }
            }
            uint32_t word =
                uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
            // Each padding sign takes one byte off the group's three: "Zm8=" gives the two bytes
            // of "fo".
            out->push_back(uint8_t(word >> 16));
            if (pad < 2) out->push_back(uint8_t(word >> 8));
            if (pad < 1) out->push_back(uint8_t(word));
        }
        return true;
    }

    // ESC _ G control ; payload ESC \ .
    void apc() {
        if (sequence_.empty() || sequence_[0] != 'G') return;
        ++kitty_commands_;
        if (kind_ != ModelKind::kitty) return;  // other terminals ignore them
        size_t semicolon = sequence_.find(';');
        std::string control =
            sequence_.substr(1, semicolon == std::string::npos ? std::string::npos : semicolon - 1);
        std::string payload = semicolon == std::string::npos ? "" : sequence_.substr(semicolon + 1);
        std::map<std::string, std::string> keys;
        size_t at = 0;
        while (at < control.size()) {
            size_t comma = control.find(',', at);
            std::string pair = control.substr(at, comma == std::string::npos ? comma : comma - at);
            size_t eq = pair.find('=');
            // A key given twice keeps its last value, and a piece without an equals sign is
            // dropped.
            if (eq != std::string::npos) keys[pair.substr(0, eq)] = pair.substr(eq + 1);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        if (payload.size() > 4096) fault("a kitty chunk of " + std::to_string(payload.size()));
        // A transfer is under way exactly while chunks_ holds keys. It cannot be empty then, since
        // the first chunk is stored with at least its m.
        if (!chunks_.empty()) {
            // A continuation carries only m (and q).
            for (const auto& [k, v] : keys)
                if (k != "m" && k != "q") fault("a continuation chunk with " + k);
            chunks_payload_ += payload;
            if (keys["m"] == "1") {
                if (payload.size() % 4 != 0) fault("a middle chunk not of whole groups");
                return;
            }
            // With the last chunk in, the first one's keys and the joined payload stand in for
            // this command, so the code below handles the image as if it had come in one piece.
            keys = chunks_;
            chunks_.clear();
            payload = chunks_payload_;
            chunks_payload_.clear();
        } else if (keys["m"] == "1") {
            if (payload.size() % 4 != 0) fault("a first chunk not of whole groups");
            chunks_ = keys;
            // The place is fixed by the first chunk, so a cursor move between chunks would not
            // shift the image.
            chunks_column_ = cursor_column_;
            chunks_row_ = cursor_row_;
            chunks_payload_ = payload;
            return;
        } else {
            chunks_column_ = cursor_column_;
            chunks_row_ = cursor_row_;
        }
        std::string action = keys.count("a") ? keys["a"] : "t";
        // A query is answered with OK whatever its payload, and the id is echoed so that the host
        // can match the answer to its question.
        if (action == "q") {
            replies_ += "\x1b_Gi=" + keys["i"] + ";OK\x1b\\";
            ++queries_;
            return;
        }
        if (action == "d") {
            std::string what = keys.count("d") ? keys["d"] : "a";
            if (what == "a" || what == "A")
                images_.clear();
            else
                fault("a delete other than all: " + what);
            return;
        }
        if (action != "T") {
            fault("kitty action " + action);
            return;
        }
        // A key that was not sent reads as an empty string here, so leaving it out is a fault just
        // as a wrong value is.
        if (keys["f"] != "24") fault("kitty format " + keys["f"]);
        if (keys["C"] != "1") fault("a placement that moves the cursor");
        if (keys["q"] != "2") fault("a command the terminal would answer");
        Image image;
        // Throws if s or v is absent or not a number, which ends the test there instead of adding
        // a fault.
        image.width = unsigned(std::stoul(keys["s"]));
        image.height = unsigned(std::stoul(keys["v"]));
        if (!base64_decode(payload, &image.rgb)) fault("payload not base64");
        // An image of the wrong size must not be stored: picture() reads width * height * 3 bytes
        // from it without checking.
        if (image.rgb.size() != size_t(image.width) * image.height * 3) {
            fault("kitty image of " + std::to_string(image.rgb.size()) + " bytes for " + keys["s"] +
                  "x" + keys["v"]);
            return;
        }
        image.placed = true;
        image.column = chunks_column_;
        image.row = chunks_row_;
        unsigned long id = keys.count("i") ? std::stoul(keys["i"]) : 0;
        if (id == 0) fault("an image without an id");
        images_[id] = image;  // the one before under this id goes, with its placement
    }

    // ESC P P1 ; P2 ; P3 q sixel data ESC \ .
    void dcs() {
        size_t q = sequence_.find('q');
        if (q == std::string::npos) return;
        ++sixel_pictures_;
        if (kind_ != ModelKind::sixel) return;
        bool unused = false;
        std::vector<unsigned> p = numbers(sequence_.substr(0, q), &unused);
        // With a second parameter of 1, pixels whose bits are 0 keep what was there; other values
        // let the terminal fill them with the background.
        if (p.size() < 2 || p[1] != 1) fault("a sixel picture that paints its background");
        unsigned x0 = cursor_column_ * cell_w_, y0 = cursor_row_ * cell_h_;
        unsigned width = columns_ * cell_w_, height = rows_ * cell_h_;
        // Registers start empty for each picture, so a colour defined in an earlier one does not
        // count and using it is a fault.
        std::map<unsigned, uint32_t> registers;
        unsigned current = 0, x = 0, y = 0;
        size_t i = q + 1;
        // Reads digits at i and moves past them. Without any it sets 0, returns false and leaves i
        // where it was.
        auto number = [&](unsigned* v) {
            bool any = false;
            *v = 0;
            while (i < sequence_.size() && sequence_[i] >= '0' && sequence_[i] <= '9') {
                *v = *v * 10 + unsigned(sequence_[i++] - '0');
                any = true;
            }
            return any;
        };
        // Paints count columns of the same six pixels, the lowest bit at the top. x moves on even
        // where no bit is set, so empty columns serve as spacing, and pixels outside the screen
        // are left out.
        auto draw = [&](unsigned bits, unsigned count) {
            if (!registers.count(current)) fault("a sixel colour never defined");
            for (unsigned k = 0; k < count; ++k, ++x)
                for (unsigned r = 0; r < 6; ++r)
                    if ((bits >> r) & 1) {
                        unsigned px = x0 + x, py = y0 + y + r;
                        if (px < width && py < height)
                            sixel_[size_t(py) * width + px] = registers[current];
                    }
        };
        while (i < sequence_.size()) {
            char c = sequence_[i];
            if (c == '"') {
                ++i;
                unsigned v;
                // The raster attributes are read just to get past them; the picture's size comes
                // from the data that is drawn.
                while (i < sequence_.size() && (number(&v) || sequence_[i] == ';'))
                    if (i < sequence_.size() && sequence_[i] == ';') ++i;
            } else if (c == '#') {
                ++i;
                unsigned reg = 0;
                number(&reg);
                if (i < sequence_.size() && sequence_[i] == ';') {
                    unsigned system = 0, r = 0, g = 0, b = 0;
                    ++i;
                    number(&system);
                    if (sequence_[i] == ';') ++i;
                    number(&r);
                    if (sequence_[i] == ';') ++i;
                    number(&g);
                    if (sequence_[i] == ';') ++i;
                    number(&b);
                    // System 2 is RGB with each channel a percentage from 0 to 100.
                    if (system != 2 || r > 100 || g > 100 || b > 100) fault("a bad sixel colour");
                    // Adding 50 rounds to the nearest level: 50 percent becomes 128 and 100
                    // percent 255.
                    auto level = [](unsigned percent) { return (percent * 255 + 50) / 100; };
                    registers[reg] = level(r) << 16 | level(g) << 8 | level(b);
                }
                // Defining a register also selects it, so data may follow its definition directly.
                current = reg;
            } else if (c == '!') {
                ++i;
                unsigned count = 0;
                number(&count);
                // A repeat such as !10~ draws ten full columns, as the tilde less 0x3F is 63, all
                // six bits.
                if (i < sequence_.size() && sequence_[i] >= 0x3F && sequence_[i] <= 0x7E)
                    draw(unsigned(sequence_[i++] - 0x3F), count);
            } else if (c == '$') {
                // Goes back to the left edge of the same band, so another colour can be laid over
                // it.
                x = 0;
                ++i;
            } else if (c == '-') {
                x = 0;
                // A band is six pixels high, so the next one starts six rows down.
                y += 6;
                ++i;
            } else if (c >= 0x3F && c <= 0x7E) {
                draw(unsigned(c - 0x3F), 1);
                ++i;
            } else {
                ++i;
            }
        }
    }

    ModelKind kind_;
    unsigned columns_, rows_, cell_w_, cell_h_;
    std::vector<ModelCell> cells_;
    std::vector<uint32_t> sixel_;
    std::map<unsigned long, Image> images_;
    // Keys of the first chunk, kept while the rest of its image is awaited.
    std::map<std::string, std::string> chunks_;
    std::string chunks_payload_;
    unsigned chunks_column_ = 0, chunks_row_ = 0;
    State state_ = State::ground;
    char string_kind_ = 0;
    // Shared by CSI sequences and control strings, and cleared when either begins.
    std::string sequence_;
    char32_t utf8_ = 0;
    unsigned utf8_left_ = 0;
    // Counted from 0.
    unsigned cursor_column_ = 0, cursor_row_ = 0;
    // Colours for the text to come; clearing the screen leaves them set and fills the cells with
    // this background.
    uint32_t fg_ = unset, bg_ = unset;
    std::string replies_;
    size_t fed_ = 0;
    unsigned kitty_commands_ = 0, sixel_pictures_ = 0, queries_ = 0;
    std::string faults_;
};

}  // namespace hosts
