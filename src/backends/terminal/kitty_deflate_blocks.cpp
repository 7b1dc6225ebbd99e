/*
 * Gathers literals and matches as packed 32-bit tokens and turns each full batch, and the
 * remainder at the end, into one deflate block. Tokens are gone through twice: first to count
 * symbols, then to write them with codes fitted to those counts. In between, counts become code
 * lengths, lengths become canonical codes, and the lengths are run-length coded and written first,
 * so an inflater can rebuild the codes. Bits short of a byte carry over from block to block. The
 * caller ends with finish(), which alone marks a block as last and flushes those bits.
 */
#include "backends/terminal/kitty_deflate_blocks.h"

#include <algorithm>
#include <array>
#include <queue>
#include <span>
#include <utility>

namespace torveld::platform::terminal {

namespace {

// Entry i is the shortest length that symbol 257 + i stands for; length_extra[i] bits after the
// code add the rest. Length 20 falls in entry 12 (base 19, two extra bits), so it is symbol 269
// with extra value 1.
constexpr std::array<int, 29> length_base{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> length_extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distance_base{1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                            33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distance_extra{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// 256 byte values, the end of block and the 29 length codes.
constexpr int literal_symbols = 286;
constexpr int distance_symbols = 30;
constexpr int end_of_block = 256;
// Lengths 0 to 15 are written as symbols of their own and 16 to 18 mean repeats, so a longer code
// could not be described in the header.
constexpr int longest_code = 15;
// These lengths are written in three bits each, so 7 is the largest that fits.
constexpr int longest_length_code = 7;
// The order the code lengths' own code lengths are written in.
constexpr std::array<int, 19> length_code_order{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A match token: this flag, the length above bit 16, the distance below.
constexpr std::uint32_t match_flag = 0x80000000u;

// The last entry of an ascending table that is not above the value: for 20 in length_base the
// first larger base is 23 at index 13, which gives 12. The value must be at least the first entry,
// or the subtraction wraps around.
template <std::size_t N>
std::size_t slot_of(const std::array<int, N>& base, std::size_t value) {
    return static_cast<std::size_t>(std::upper_bound(base.begin(), base.end(), static_cast<int>(value)) - base.begin()) - 1;
}

// The length code of each match length, looked up for every match.
const std::array<std::uint8_t, 259>& length_slots() {
    static const std::array<std::uint8_t, 259> slots = [] {
        std::array<std::uint8_t, 259> s{};
        // Matches start at length 3; entries 0 to 2 only keep the index equal to the length.
        for (std::size_t n = 3; n < s.size(); ++n) s[n] = static_cast<std::uint8_t>(slot_of(length_base, n));
        return s;
    }();
    return slots;
}

// The distance code of a distance; an encoder uses a few distances, so
// the last one is kept.
class DistanceSlots {
public:
    std::size_t operator()(std::size_t distance) {
        if (distance != last_) {
            last_ = distance;
            slot_ = slot_of(distance_base, distance);
        }
        return slot_;
    }

private:
    // Zero is no valid distance, so the first call always does the lookup.
    std::size_t last_ = 0;
    std::size_t slot_ = 0;
};

// Huffman code lengths for the counts, none longer than `longest`: where the
// code would be longer, the counts are halved (none below one) and it is
// made again, which costs a rare symbol a bit and keeps the code complete.
std::vector<int> code_lengths(std::vector<std::uint32_t> counts, int longest) {
    // Symbols with a count of zero keep length 0, which means they have no code.
    std::vector<int> lengths(counts.size(), 0);
    for (;;) {
        using Node = std::pair<std::uint64_t, int>;  // weight, node
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        // Leaves take the indices of their symbols and joined nodes are appended after them; -1
        // marks a node without a parent, in the end the root.
        std::vector<int> parent(counts.size(), -1);
        for (std::size_t s = 0; s < counts.size(); ++s) {
            if (counts[s] > 0) queue.emplace(counts[s], static_cast<int>(s));
        }
        // The two lightest nodes are joined until one is left. A lone symbol would never be joined
        // and would get length 0, so callers pass the counts through at_least_two first.
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            const auto joined = static_cast<int>(parent.size());
            parent.push_back(-1);
            parent[static_cast<std::size_t>(a.second)] = joined;
            parent[static_cast<std::size_t>(b.second)] = joined;
            queue.emplace(a.first + b.first, joined);
        }
        int deepest = 0;
        for (std::size_t s = 0; s < counts.size(); ++s) {
            if (counts[s] == 0) continue;
            int depth = 0;
            for (int n = parent[s]; n >= 0; n = parent[static_cast<std::size_t>(n)]) ++depth;
            lengths[s] = depth;
            deepest = std::max(deepest, depth);
        }
        if (deepest <= longest) return lengths;
        // Halving flattens the weights, and with them the tree. At worst all counts reach 1 and
        // the tree is balanced: 286 symbols then need at most 9 bits and 19 need at most 5, within
        // both limits, so the loop ends.
        for (std::uint32_t& c : counts) {
            if (c > 0) c = std::max<std::uint32_t>(1, c / 2);
        }
    }
}

// A code as it goes into the stream: its bits, the first lowest, and how many.
struct Code {
    std::uint32_t bits = 0;
    int count = 0;
};

// The canonical codes of the lengths (RFC 1951, 3.2.2), reversed for the stream.
std::vector<Code> canonical_codes(const std::vector<int>& lengths) {
    std::array<int, longest_code + 1> per_length{};
    for (const int l : lengths) ++per_length[static_cast<std::size_t>(l)];
    // Unused symbols must not count, or they would shift the first code of every length.
    per_length[0] = 0;
    std::array<std::uint32_t, longest_code + 2> next{};
    std::uint32_t code = 0;
    for (int bits = 1; bits <= longest_code; ++bits) {
        // The first code of a length follows the last one of the length before, with a zero bit
        // appended. Lengths {2, 1, 3, 3} give first codes 0, 10 and 110, so the symbols get 10, 0,
        // 110 and 111.
        code = (code + static_cast<std::uint32_t>(per_length[static_cast<std::size_t>(bits - 1)])) << 1;
        next[static_cast<std::size_t>(bits)] = code;
    }
    std::vector<Code> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int l = lengths[s];
        if (l == 0) continue;
        std::uint32_t c = next[static_cast<std::size_t>(l)]++;
        // Huffman codes enter the stream from their highest bit, while put() sends the lowest bit
        // first, so the code is turned round: 110 is stored as 011.
        std::uint32_t r = 0;
        for (int i = 0; i < l; ++i) {
            r = (r << 1) | (c & 1u);
            c >>= 1;
        }
        codes[s] = {r, l};
    }
    return codes;
}

// A code needs two symbols at least to be complete, as inflaters ask.
void at_least_two(std::vector<std::uint32_t>& counts) {
    int used = 0;
    for (const std::uint32_t c : counts) used += c > 0 ? 1 : 0;
    // The lowest unused symbols are given a count of 1. A block without matches thus gets one-bit
    // codes for distance symbols 0 and 1, which its data never uses.
    for (std::size_t s = 0; used < 2 && s < counts.size(); ++s) {
        if (counts[s] == 0) {
            counts[s] = 1;
            ++used;
        }
    }
}

// The code lengths of both codes, run-length coded with the symbols 16
// (repeat the last 3 to 6 times), 17 (3 to 10 zeros) and 18 (11 to 138
// zeros): each symbol, and its extra bits as a Code.
std::vector<std::pair<int, Code>> run_length_coded(std::span<const int> lengths) {
    std::vector<std::pair<int, Code>> out;
    for (std::size_t i = 0; i < lengths.size();) {
        const int l = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == l) ++run;
        i += run;
        if (l == 0) {
            // 150 zeros become 138 (extra value 127) and 12 (extra value 1). Of 140, the two left
            // after the first piece are too few for a repeat and go out singly below.
            while (run >= 11) {
                const std::size_t n = std::min<std::size_t>(run, 138);
                out.push_back({18, {static_cast<std::uint32_t>(n - 11), 7}});
                run -= n;
            }
            if (run >= 3) {
                out.push_back({17, {static_cast<std::uint32_t>(run - 3), 3}});
                run = 0;
            }
        } else {
            // Symbol 16 repeats the length before it, so the length itself is written once first.
            // Nine fives become 5, a repeat of six, then 5 and 5.
            out.push_back({l, {}});
            --run;
            while (run >= 3) {
                const std::size_t n = std::min<std::size_t>(run, 6);
                out.push_back({16, {static_cast<std::uint32_t>(n - 3), 2}});
                run -= n;
            }
        }
        for (; run > 0; --run) out.push_back({l, {}});
    }
    return out;
}

}  // namespace

// The capacity for a full block is taken once; clearing the tokens after each block keeps it.
DeflateBlocks::DeflateBlocks(std::vector<std::uint8_t>& out) : out_(out) { tokens_.reserve(block_tokens); }

// The token is the byte itself, so its flag bit is clear and it serves directly as the index of
// its literal symbol.
void DeflateBlocks::literal(std::uint8_t byte) {
    tokens_.push_back(byte);
    if (tokens_.size() == block_tokens) write_block(false);
}

void DeflateBlocks::match(std::size_t length, std::size_t distance) {
    // Length 258 at distance 32768 packs to 0x81028000: the distance just fits the low 16 bits,
    // and the length stays clear of the flag.
    tokens_.push_back(match_flag | static_cast<std::uint32_t>(length << 16) | static_cast<std::uint32_t>(distance));
    if (tokens_.size() == block_tokens) write_block(false);
}

// Writes a last block even when no tokens are left, since blocks written on filling up are never
// marked last. Bytes that follow the deflate data, such as the zlib checksum, may be appended only
// after this.
void DeflateBlocks::finish() {
    write_block(true);
    if (pending_count_ > 0) out_.push_back(static_cast<std::uint8_t>(pending_));
    pending_ = 0;
    pending_count_ = 0;
}

void DeflateBlocks::write_block(bool last) {
    const auto put = [this](Code c) {
        // At most 7 bits are waiting here and the longest piece is 28 bits (a 15-bit distance code
        // with 13 extra bits), so 64 bits cannot overflow.
        pending_ |= std::uint64_t{c.bits} << pending_count_;
        pending_count_ += c.count;
        while (pending_count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(pending_));
            pending_ >>= 8;
            pending_count_ -= 8;
        }
    };
    const auto length_of = [](std::uint32_t t) { return static_cast<std::size_t>((t & ~match_flag) >> 16); };
    const auto distance_of = [](std::uint32_t t) { return static_cast<std::size_t>(t & 0xFFFFu); };
    // The codes, fitted to this block's literals, lengths and distances.
    std::vector<std::uint32_t> literal_counts(literal_symbols, 0);
    std::vector<std::uint32_t> distance_counts(distance_symbols, 0);
    const std::array<std::uint8_t, 259>& length_slot = length_slots();
    DistanceSlots distance_slot;
    for (const std::uint32_t t : tokens_) {
        if ((t & match_flag) == 0) {
            ++literal_counts[t];
            continue;
        }
        ++literal_counts[257 + length_slot[length_of(t)]];
        ++distance_counts[distance_slot(distance_of(t))];
    }
    // The end of block comes once in each block but is not among the tokens, so it is counted by
    // hand.
    literal_counts[end_of_block] = 1;
    at_least_two(literal_counts);
    at_least_two(distance_counts);
    const std::vector<int> literal_lengths = code_lengths(literal_counts, longest_code);
    const std::vector<int> distance_lengths = code_lengths(distance_counts, longest_code);
    const std::vector<Code> literal_codes = canonical_codes(literal_lengths);
    const std::vector<Code> distance_codes = canonical_codes(distance_lengths);
    // The lengths written: as many as reach the last used symbol.
    std::size_t literals_written = literal_symbols;
    while (literals_written > 257 && literal_lengths[literals_written - 1] == 0) --literals_written;
    std::size_t distances_written = distance_symbols;
    while (distances_written > 1 && distance_lengths[distances_written - 1] == 0) --distances_written;
    // Both sets of lengths are coded as one sequence, so a run may reach from the literal lengths
    // into the distance lengths.
    std::vector<int> all_lengths(literal_lengths.begin(), literal_lengths.begin() + static_cast<std::ptrdiff_t>(literals_written));
    all_lengths.insert(all_lengths.end(), distance_lengths.begin(),
                       distance_lengths.begin() + static_cast<std::ptrdiff_t>(distances_written));
    const std::vector<std::pair<int, Code>> coded_lengths = run_length_coded(all_lengths);
    std::vector<std::uint32_t> length_counts(19, 0);
    for (const auto& [symbol, extra] : coded_lengths) ++length_counts[static_cast<std::size_t>(symbol)];
    at_least_two(length_counts);
    const std::vector<int> length_lengths = code_lengths(length_counts, longest_length_code);
    const std::vector<Code> length_codes = canonical_codes(length_lengths);
    std::size_t lengths_written = length_code_order.size();
    // Trailing zeros are dropped in the order of writing, not of the symbols. At least four stay,
    // because the header stores the count less 4.
    while (lengths_written > 4 && length_lengths[static_cast<std::size_t>(length_code_order[lengths_written - 1])] == 0) {
        --lengths_written;
    }
    // The header: last or not, dynamic codes, the three counts, the codes.
    put({last ? 1u : 0u, 1});
    put({2u, 2});
    put({static_cast<std::uint32_t>(literals_written - 257), 5});
    put({static_cast<std::uint32_t>(distances_written - 1), 5});
    put({static_cast<std::uint32_t>(lengths_written - 4), 4});
    for (std::size_t i = 0; i < lengths_written; ++i) {
        put({static_cast<std::uint32_t>(length_lengths[static_cast<std::size_t>(length_code_order[i])]), 3});
    }
    for (const auto& [symbol, extra] : coded_lengths) {
        put(length_codes[static_cast<std::size_t>(symbol)]);
        if (extra.count > 0) put(extra);
    }
    // The data.
    for (const std::uint32_t t : tokens_) {
        if ((t & match_flag) == 0) {
            put(literal_codes[t]);
            continue;
        }
        // A length's code and extra bits in one, and a distance's.
        const std::size_t length = length_of(t);
        const std::size_t l = length_slot[length];
        const Code lc = literal_codes[257 + l];
        // The extra bits go above the code and are not reversed. With a 5-bit code, length 20 is
        // the code plus 1 << 5, seven bits in all.
        put({lc.bits | static_cast<std::uint32_t>(length - static_cast<std::size_t>(length_base[l])) << lc.count,
             lc.count + length_extra[l]});
        const std::size_t distance = distance_of(t);
        const std::size_t d = distance_slot(distance);
        const Code dc = distance_codes[d];
        // A row of 1000 pixels gives distance 3000: entry 22, base 2049, so 951 goes into ten
        // extra bits.
        put({dc.bits | static_cast<std::uint32_t>(distance - static_cast<std::size_t>(distance_base[d])) << dc.count,
             dc.count + distance_extra[d]});
    }
    put(literal_codes[end_of_block]);
    // Only the tokens are dropped; pending bits stay, and the next block continues in the same
    // byte.
    tokens_.clear();
}

}  // namespace torveld::platform::terminal
