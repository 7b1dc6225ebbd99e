// The bytes the terminal back end sends: only what changed, each update in
// synchronized-output mode.
#include <gtest/gtest.h>

#include <string>

#include "backends/terminal/grid_writer.h"

namespace torveld::platform::terminal {
namespace {

// Expected output is spelt out byte for byte, between the two sequences that open and close a
// synchronized update. A GridWriter remembers the grid it last sent, so the order of update calls
// within a test matters: the first one sends everything, later ones the differences.
constexpr std::string_view begin = "\x1b[?2026h";
constexpr std::string_view end = "\x1b[?2026l";

const CellStyle yellow_on_red{{255, 255, 85}, {170, 0, 0}, false, false};

std::string wrapped(const std::string& body) { return std::string(begin) + body + std::string(end); }

TEST(GridWriter, FirstUpdateErasesAndWritesOnlyWhatIsNotBlank) {
    GridWriter writer(ColourDepth::sixteen);
    CellGrid grid(4, 2);
    grid.at(0, 1) = {"A", yellow_on_red};
    grid.at(0, 2) = {"B", yellow_on_red};
    // The erase already leaves blanks, so the cursor goes straight to the A at row 1, column 2,
    // counted from 1. B follows with neither a move nor a new style.
    EXPECT_EQ(writer.update(grid), wrapped("\x1b[0m\x1b[2J\x1b[1;2H\x1b[0;93;41mAB"));
}

TEST(GridWriter, NothingChangedSendsNothing) {
    GridWriter writer(ColourDepth::sixteen);
    CellGrid grid(4, 2);
    grid.at(1, 3) = {"Z", yellow_on_red};
    writer.update(grid);
    EXPECT_EQ(writer.update(grid), "");
}

TEST(GridWriter, SendsOnlyTheChangedCells) {
    GridWriter writer(ColourDepth::true_colour);
    CellGrid grid(4, 3);
    writer.update(grid);
    grid.at(1, 2) = {"x", yellow_on_red};
    grid.at(2, 0) = {"y", yellow_on_red};
    grid.at(2, 1) = {"z", {{0, 0, 0}, {0, 0, 170}, true, false}};
    // The y gets a move but no style, since x left the same one active; the z gets a style but no
    // move, since the cursor already stands there.
    EXPECT_EQ(writer.update(grid), wrapped("\x1b[2;3H\x1b[0;38;2;255;255;85;48;2;170;0;0mx"
                                           "\x1b[3;1Hy"
                                           "\x1b[0;38;2;0;0;0;48;2;0;0;170mz"));  // blinking: no SGR 5
    // Back to a blank in the terminal's colours.
    grid.at(1, 2) = TerminalCell{};
    // A cell that turns blank must be overwritten with a space, as nothing is erased in this
    // update.
    EXPECT_EQ(writer.update(grid), wrapped("\x1b[2;3H\x1b[0m "));
}

TEST(GridWriter, AfterForgetOrANewSizeEverythingIsWrittenAgain) {
    GridWriter writer(ColourDepth::palette_256);
    CellGrid grid(2, 1);
    grid.at(0, 0) = {"Q", yellow_on_red};
    const std::string first = writer.update(grid);
    // Without this the same grid would send nothing.
    writer.forget();
    EXPECT_EQ(writer.update(grid), first);
    CellGrid wider(3, 1);
    wider.at(0, 0) = {"Q", yellow_on_red};
    EXPECT_EQ(writer.update(wider), first);
}

TEST(GridWriter, AGridPlacedOnTheTerminalIsWrittenAtItsPlace) {
    GridWriter writer(ColourDepth::sixteen);
    CellGrid grid(4, 2);
    grid.top = 30000;
    grid.left = 7;
    grid.at(1, 2) = {"A", yellow_on_red};
    // Row 30000 + 1 + 1 and column 7 + 2 + 1: the grid's place, the cell's place in it, and one
    // because the terminal counts from 1.
    EXPECT_EQ(writer.update(grid), wrapped("\x1b[0m\x1b[2J\x1b[30002;10H\x1b[0;93;41mA"));
    // The same cells elsewhere: erased and written afresh.
    grid.left = 8;
    EXPECT_EQ(writer.update(grid), wrapped("\x1b[0m\x1b[2J\x1b[30002;11H\x1b[0;93;41mA"));
}

}  // namespace
}  // namespace torveld::platform::terminal
