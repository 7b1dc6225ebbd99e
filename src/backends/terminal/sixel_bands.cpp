#include "backends/terminal/sixel_bands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace torveld::platform::terminal {

namespace {

// One run of a register in a band: `length` terminal columns from `start`
// showing the sixel of `bits` (a bit a row, the top row lowest). The runs of
// one register are a list through `next`, left to right.
struct Run {
    int start;
    int length;
    int next;
    std::uint8_t bits;
};

// Runs of one register written together, from `first` to the run that
// ends at `end`: those whose gaps are shorter than a gap worth a pass.
struct Node {
    int start;
    int end;
    int first;
    std::uint8_t reg;
    bool written;
};

// A gap of this many columns or more between two runs of a register ends
// its node, so that other registers' runs may fill it in the same pass.
constexpr int node_gap = 10;

// The run list's memory, given back however the encoding ends.
class RunStore {
public:
    RunStore(std::size_t count, SixelAllocate allocate)
        : runs_(static_cast<Run*>(allocate(count * sizeof(Run)))) {}
    ~RunStore() { std::free(runs_); }
    RunStore(const RunStore&) = delete;
    RunStore& operator=(const RunStore&) = delete;
    [[nodiscard]] Run* get() const { return runs_; }

private:
    Run* runs_;
};

[[noreturn]] void out_of_memory() { throw PictureError("cannot encode the picture as sixels: out of memory"); }

void append_number(std::string& out, long long n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// A run of one sixel: '!' and the count from four up, else the sixel repeated.
void append_run(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        append_number(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// A channel as a sixel register holds it: the nearest whole percent.
int percent(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

// Which registers the pixels use; false when one is beyond the registers.
bool registers_used(const SixelImage& image, std::array<bool, max_sixel_registers>& used) {
    used.fill(false);
    for (const std::uint8_t p : image.pixels) used[p] = true;
    for (std::size_t i = image.registers.size(); i < used.size(); ++i) {
        if (used[i]) return false;
    }
    return true;
}

// The terminal columns the image is shown across; -1 when the counts do not
// fit its width, or when one is below 1.
long long widened_width(int width_px, std::span<const int> counts) {
    if (counts.empty()) return width_px;
    if (counts.size() != static_cast<std::size_t>(width_px)) return -1;
    long long total = 0;
    for (const int c : counts) {
        if (c < 1) return -1;
        total += c;
    }
    return total;
}

class BandWriter {
public:
    BandWriter(std::string& out, const SixelImage& image, std::span<const int> counts, Run* runs)
        : out_(out), image_(image), counts_(counts), runs_(runs) {
        head_.fill(-1);
        tail_.fill(-1);
    }

    void band(int top) {
        rows_ = std::min(sixel_rows, image_.height_px - top);
        for (int r = 0; r < rows_; ++r) {
            row_[static_cast<std::size_t>(r)] =
                image_.pixels.data() + static_cast<std::size_t>(top + r) * static_cast<std::size_t>(image_.width_px);
        }
        read_columns();
        write_runs();
    }

private:
    // Every column of the band into runs: a column equal to the one before
    // lengthens the runs it ended, another ends them or starts new ones.
    void read_columns() {
        runs_used_ = 0;
        touched_ = 0;
        int column = 0;
        for (int x = 0; x < image_.width_px;) {
            // A column that differs from the one before it, and those after
            // it that repeat it: their registers' runs grow by them all.
            const int pairs = column_pairs(x, column);
            int count = count_of(x);
            const int end = repeats_end(x + 1);
            for (int k = x + 1; k < end; ++k) count += count_of(k);
            for (int k = 0; k < pairs; ++k) runs_[tail_[regs_[static_cast<std::size_t>(k)]]].length += count;
            column += count;
            x = end;
        }
    }

    [[nodiscard]] int count_of(int x) const { return counts_.empty() ? 1 : counts_[static_cast<std::size_t>(x)]; }

    // The first column from `from` on that differs from the one before it
    // in some row of the band (the width where none does), eight columns at
    // a time: a byte of the rows' differences that is zero is a column that
    // repeats the one before.
    [[nodiscard]] int repeats_end(int from) const {
        int x = from;
        while (x + 8 <= image_.width_px) {
            std::uint64_t differs = 0;
            for (int r = 0; r < rows_; ++r) {
                const std::uint8_t* row = row_[static_cast<std::size_t>(r)];
                std::uint64_t here = 0;
                std::uint64_t before = 0;
                std::memcpy(&here, row + x, sizeof here);
                std::memcpy(&before, row + x - 1, sizeof before);
                differs |= here ^ before;
            }
            if (differs != 0) return x + first_byte_set(differs);
            x += 8;
        }
        while (x < image_.width_px && same_as_before(x)) ++x;
        return x;
    }

    // The first of the eight bytes, in memory order, that is not zero.
    static int first_byte_set(std::uint64_t word) {
        std::array<std::uint8_t, 8> bytes{};
        std::memcpy(bytes.data(), &word, sizeof word);
        int i = 0;
        while (bytes[static_cast<std::size_t>(i)] == 0) ++i;
        return i;
    }

    [[nodiscard]] bool same_as_before(int x) const {
        for (int r = 0; r < rows_; ++r) {
            const std::uint8_t* row = row_[static_cast<std::size_t>(r)];
            if (row[x] != row[x - 1]) return false;
        }
        return true;
    }

    // The registers of column x and the sixel each draws there, each given a
    // run that ends at `column` (one open already with the same sixel, else
    // a new one). Returns how many registers the column has.
    int column_pairs(int x, int column) {
        int pairs = 0;
        std::array<std::uint8_t, sixel_rows> bits{};
        for (int r = 0; r < rows_; ++r) {
            const std::uint8_t reg = row_[static_cast<std::size_t>(r)][x];
            int k = 0;
            while (k < pairs && regs_[static_cast<std::size_t>(k)] != reg) ++k;
            if (k == pairs) {
                regs_[static_cast<std::size_t>(pairs++)] = reg;
            }
            bits[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(bits[static_cast<std::size_t>(k)] | (1u << r));
        }
        for (int k = 0; k < pairs; ++k) {
            const std::uint8_t reg = regs_[static_cast<std::size_t>(k)];
            const std::uint8_t b = bits[static_cast<std::size_t>(k)];
            const int t = tail_[reg];
            if (t >= 0 && runs_[t].start + runs_[t].length == column && runs_[t].bits == b) continue;
            const int n = runs_used_++;
            runs_[n] = {column, 0, -1, b};
            if (t >= 0) {
                runs_[t].next = n;
            } else {
                head_[reg] = n;
                order_[static_cast<std::size_t>(touched_++)] = reg;
            }
            tail_[reg] = n;
        }
        return pairs;
    }

    // Each register's runs in nodes, in the order they start.
    void make_nodes() {
        nodes_.clear();
        for (int i = 0; i < touched_; ++i) {
            const std::uint8_t reg = order_[static_cast<std::size_t>(i)];
            for (int n = head_[reg]; n >= 0;) {
                Node node{runs_[n].start, runs_[n].start + runs_[n].length, n, reg, false};
                n = runs_[n].next;
                while (n >= 0 && runs_[n].start - node.end < node_gap) {
                    node.end = runs_[n].start + runs_[n].length;
                    n = runs_[n].next;
                }
                nodes_.push_back(node);
            }
            head_[reg] = -1;
            tail_[reg] = -1;
        }
        std::sort(nodes_.begin(), nodes_.end(),
                  [](const Node& a, const Node& b) { return a.start != b.start ? a.start < b.start : a.reg < b.reg; });
    }

    // The nodes in passes across the band, '$' going back to its start
    // between them: each pass takes, left to right, every node not yet
    // written that starts at or after the end of the one before it, whatever
    // its register (selected where it changes), the columns between them
    // blank.
    void write_runs() {
        make_nodes();
        std::size_t left = nodes_.size();
        int selected = -1;
        for (bool first = true; left > 0; first = false) {
            if (!first) out_ += '$';
            int at = 0;
            for (Node& node : nodes_) {
                if (node.written || node.start < at) continue;
                if (node.reg != selected) {
                    out_ += '#';
                    append_number(out_, node.reg);
                    selected = node.reg;
                }
                for (int n = node.first; n >= 0 && runs_[n].start < node.end; n = runs_[n].next) {
                    if (runs_[n].start > at) append_run(out_, '?', runs_[n].start - at);
                    append_run(out_, static_cast<char>('?' + runs_[n].bits), runs_[n].length);
                    at = runs_[n].start + runs_[n].length;
                }
                node.written = true;
                --left;
            }
        }
    }

    std::string& out_;
    const SixelImage& image_;
    std::span<const int> counts_;
    Run* runs_;
    int runs_used_ = 0;
    int rows_ = 0;
    std::array<const std::uint8_t*, sixel_rows> row_{};
    std::array<std::uint8_t, sixel_rows> regs_{};  // the registers of the column being read
    std::array<int, max_sixel_registers> head_{};  // each register's first run in the band, or -1
    std::array<int, max_sixel_registers> tail_{};  // and its last
    std::vector<Node> nodes_;
    std::array<std::uint8_t, max_sixel_registers> order_{};  // the registers with runs in the band
    int touched_ = 0;
};

void append_header(std::string& out, const SixelImage& image, long long width,
                   const std::array<bool, max_sixel_registers>& used) {
    out += "\x1bPq\"1;1;";
    append_number(out, width);
    out += ';';
    append_number(out, image.height_px);
    for (std::size_t i = 0; i < image.registers.size(); ++i) {
        if (!used[i]) continue;
        const Rgb c = image.registers[i];
        out += '#';
        append_number(out, static_cast<long long>(i));
        out += ";2;";
        append_number(out, percent(c.r));
        out += ';';
        append_number(out, percent(c.g));
        out += ';';
        append_number(out, percent(c.b));
    }
}

}  // namespace

void append_sixel_bands(std::string& out, const SixelImage& image, std::span<const int> counts,
                        SixelAllocate allocate) {
    std::array<bool, max_sixel_registers> used{};
    const long long width = widened_width(image.width_px, counts);
    if (image.width_px <= 0 || image.height_px <= 0 || image.registers.empty() ||
        image.registers.size() > static_cast<std::size_t>(max_sixel_registers) ||
        image.pixels.size() != static_cast<std::size_t>(image.width_px) * static_cast<std::size_t>(image.height_px) ||
        !registers_used(image, used) || width <= 0 || width > INT_MAX) {
        throw PictureError("cannot encode a sixel picture whose pixels do not fill its size");
    }
    // A column starts at most one run a row.
    const std::size_t runs = static_cast<std::size_t>(image.width_px) * sixel_rows;
    if (runs > SIZE_MAX / sizeof(Run)) out_of_memory();
    const RunStore store(runs, allocate != nullptr ? allocate : std::malloc);
    if (store.get() == nullptr) out_of_memory();
    const std::size_t kept = out.size();
    try {
        append_header(out, image, width, used);
        BandWriter writer(out, image, counts, store.get());
        for (int top = 0; top < image.height_px; top += sixel_rows) {
            if (top > 0) out += '-';
            writer.band(top);
        }
        out += "\x1b\\";
    } catch (const std::bad_alloc&) {
        out.resize(kept);
        out_of_memory();
    }
}

}  // namespace torveld::platform::terminal
