// load_memory_image on real files in a scratch directory: what each kind of
// file puts into the ImageBuffer, every open failure by its real cause, the
// lookup that ignores letter case, and the file closed on every path.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "services/image_files.h"
#include "temp_dir.h"
#include "test_support.h"

namespace torveld {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::Failed;
using test::failure_of;
using test::in_child;
using test::RecordingFailure;
using test::TempDir;

constexpr std::uint8_t untouched = 0x5A;

// A memory-image file with the given image and header fields.
Bytes image_file(const Bytes& image, std::uint16_t segment = 0, std::uint16_t offset = 0) {
    return make_memory_image_file(image, segment, offset);
}

Bytes counting_bytes(std::size_t n, std::uint8_t first = 1) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(first + i * 7);
    return bytes;
}

std::size_t open_descriptor_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

class LoadMemoryImageTest : public ::testing::Test {
protected:
    LoadMemoryImageTest() {
        screen.set_screen_mode(9);
        std::fill(buffer().begin(), buffer().end(), untouched);
    }

    std::span<std::uint8_t, ImageBuffer::bytes> buffer() { return images.image_buffer().data(); }

    // The error number of loading name at offset, or nullopt when it loads;
    // checks that no file stays open either way.
    std::optional<int> load(std::string_view name, std::uint16_t offset = 0) {
        const std::size_t before = open_descriptor_count();
        const std::optional<int> result = failure_of([&] { images.load_memory_image(name, offset); });
        EXPECT_EQ(open_descriptor_count(), before) << "a file was left open loading " << name;
        return result;
    }

    // Whether the buffer holds expected from offset on and the untouched
    // pattern everywhere else.
    ::testing::AssertionResult buffer_holds(const Bytes& expected, std::size_t offset = 0) {
        for (std::size_t i = 0; i < buffer().size(); ++i) {
            const bool inside = i >= offset && i < offset + expected.size();
            const std::uint8_t want = inside ? expected[i - offset] : untouched;
            if (buffer()[i] != want) {
                return ::testing::AssertionFailure() << "byte " << i << " is " << int{buffer()[i]} << ", not "
                                                     << int{want};
            }
        }
        return ::testing::AssertionSuccess();
    }

    TempDir scratch;
    RecordingFailure failure;
    Screen screen{failure};
    ImageFiles images{screen, failure, scratch.path()};
};

// ---- What the file holds ------------------------------------------------------

struct ContentCase {
    const char* what;
    Bytes file;
    std::uint16_t offset;
    std::optional<int> error;
    Bytes placed;  // the bytes that land at offset; the rest stays untouched
};

std::vector<ContentCase> content_cases() {
    const Bytes image = counting_bytes(24);
    std::vector<ContentCase> cases = {
        {"exactly 7 bytes, length 0", image_file({}), 0, std::nullopt, {}},
        {"an image", image_file(image), 0, std::nullopt, image},
        {"an image at an offset", image_file(image), 1000, std::nullopt, image},
        {"arbitrary segment and offset", image_file(image, 0xB800, 0x1234), 0, std::nullopt, image},
        {"bytes after the image", [&] {
             Bytes f = image_file(image);
             f.insert(f.end(), {9, 9, 9, 9, 9});
             return f;
         }(), 0, std::nullopt, image},
        {"an empty file", {}, 0, error::bad_file_mode, {}},
        {"signature 0xFE", [&] {
             Bytes f = image_file(image);
             f[0] = 0xFE;
             return f;
         }(), 0, error::bad_file_mode, {}},
        {"signature 0x00", [&] {
             Bytes f = image_file(image);
             f[0] = 0x00;
             return f;
         }(), 0, error::bad_file_mode, {}},
        {"an image shorter than its length", [&] {
             Bytes f = image_file(image);
             f.erase(f.end() - 10, f.end());
             return f;
         }(), 0, error::bad_file_mode, Bytes(image.begin(), image.end() - 10)},
        {"the whole buffer", image_file(counting_bytes(ImageBuffer::bytes)), 0, std::nullopt,
         counting_bytes(ImageBuffer::bytes)},
        {"one byte more than the buffer", image_file(counting_bytes(ImageBuffer::bytes + 1)), 0,
         error::out_of_memory, {}},
        {"the longest length", image_file(counting_bytes(0xFFFF)), 0, error::out_of_memory, {}},
        {"two bytes ending at the buffer's end", image_file({1, 2}), 31'998, std::nullopt, {1, 2}},
        {"two bytes reaching one past the end", image_file({1, 2}), 31'999, error::out_of_memory, {}},
        {"nothing, far past the end", image_file({}), 40'000, std::nullopt, {}},
    };
    const Bytes whole = image_file(image);
    for (std::ptrdiff_t n = 1; n <= 6; ++n) {
        cases.push_back({"a header cut short", Bytes(whole.begin(), whole.begin() + n), 0, error::bad_file_mode, {}});
    }
    return cases;
}

TEST_F(LoadMemoryImageTest, EachKindOfFilePlacesWhatItShould) {
    for (const ContentCase& c : content_cases()) {
        SCOPED_TRACE(testing::Message() << c.what << " (" << c.file.size() << " bytes)");
        std::fill(buffer().begin(), buffer().end(), untouched);
        scratch.write("case.img", c.file);
        EXPECT_EQ(load("case.img", c.offset), c.error);
        EXPECT_TRUE(buffer_holds(c.placed, c.offset));
    }
}

TEST_F(LoadMemoryImageTest, ASecondLoadOverwritesOnlyItsOwnLength) {
    scratch.write("first", image_file(counting_bytes(40, 100)));
    scratch.write("second", image_file(counting_bytes(10, 1)));
    ASSERT_EQ(load("first"), std::nullopt);
    ASSERT_EQ(load("second"), std::nullopt);
    Bytes expected = counting_bytes(40, 100);
    const Bytes second = counting_bytes(10, 1);
    std::copy(second.begin(), second.end(), expected.begin());
    EXPECT_TRUE(buffer_holds(expected));
}

TEST_F(LoadMemoryImageTest, TheBufferAreaIsTheProgramsDataArea) {
    EXPECT_EQ(images.current_memory_area().area, MemoryArea::program_data);
    images.select_memory_area(ImageFiles::image_buffer_area);
    EXPECT_EQ(images.current_memory_area().area, MemoryArea::program_data);
    images.select_memory_area();
    EXPECT_EQ(images.current_memory_area().area, MemoryArea::program_data);
    EXPECT_EQ(ImageBuffer::offset_of(1), ImageFiles::image_buffer_offset);
}

// ---- Names and open failures --------------------------------------------------

struct NameCase {
    std::string name;
    std::optional<int> error;
};

// A name that loads, and the first byte of the file it finds.
struct FoundCase {
    const char* name;
    std::uint8_t first_byte;
};

class LoadNamesTest : public LoadMemoryImageTest {
protected:
    void check(const std::vector<NameCase>& cases) {
        for (const NameCase& c : cases) EXPECT_EQ(load(c.name), c.error) << "name \"" << c.name << '"';
    }
    void check_found(const std::vector<FoundCase>& cases) {
        for (const FoundCase& c : cases) {
            buffer()[0] = untouched;
            EXPECT_EQ(load(c.name), std::nullopt) << c.name;
            EXPECT_EQ(buffer()[0], c.first_byte) << c.name;
        }
    }
};

TEST_F(LoadNamesTest, OpenFailuresByTheirCause) {
    scratch.write("plain", image_file({}));
    fs::create_directory(scratch.path() / "folder");
    fs::create_symlink("gone", scratch.path() / "dangling");
    fs::create_symlink("loop", scratch.path() / "loop");
    fs::create_symlink("plain", scratch.path() / "linked");
    check({
        {"plain", std::nullopt},
        {"missing", error::file_not_found},
        {"folder", error::path_file_access_error},
        {".", error::path_file_access_error},
        {"nowhere/plain", error::path_not_found},
        {"plain/plain", error::path_not_found},  // a file where a directory should be
        {"folder/missing", error::file_not_found},
        {"dangling", error::file_not_found},
        {"loop", error::path_file_access_error},
        {"loop/plain", error::path_not_found},  // a loop among the directories on the way
        {"linked", std::nullopt},
        {"", error::bad_file_name_or_number},
        {"fmkit.*", error::bad_file_name},
        {"fmkit.sc?", error::bad_file_name},
        {"fm\x01kit", error::bad_file_name},
        {"fm|kit", error::bad_file_name},
        {"fm<kit", error::bad_file_name},
        {"fm\"kit", error::bad_file_name},
        {"fm:kit", error::bad_file_name},
        {"folder/", error::bad_file_name},
        {std::string(5000, 'a'), error::bad_file_name},
        {"C:plain", error::device_unavailable},  // there are no drives
    });
}

TEST_F(LoadNamesTest, DeviceNamesAreNotFiles) {
    check({
        {"NUL", error::illegal_function_call},
        {"con", error::illegal_function_call},
        {"Lpt1.txt", error::illegal_function_call},
        {"COM9.SC1", error::illegal_function_call},
        {"folder\\aux", error::illegal_function_call},
        {"clock$", error::illegal_function_call},
        {"COM0", error::file_not_found},
        {"CONSOLE", error::file_not_found},
        {"NULL.txt", error::file_not_found},
    });
}

TEST_F(LoadNamesTest, FifosSocketsAndDevicesAreRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((scratch.path() / "pipe").c_str(), 0644), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (scratch.path() / "sock").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    check({
        {"pipe", error::illegal_function_call},
        {"PIPE", error::illegal_function_call},
        {"sock", error::illegal_function_call},
        {"/dev/null", error::illegal_function_call},
        {"\\dev\\zero", error::illegal_function_call},
    });
    ::close(listener);
}

TEST_F(LoadNamesTest, AMissingDirectoryToLookInIsAPathNotFound) {
    RecordingFailure f;
    ImageFiles elsewhere(screen, f, scratch.path() / "no such directory");
    EXPECT_EQ(failure_of([&] { elsewhere.load_memory_image("fmkit.sc1", 0); }), error::path_not_found);
}

TEST_F(LoadNamesTest, AFileLockedByAnotherProgramIsPermissionDenied) {
    scratch.write("locked", image_file({1, 2, 3}));
    const int holder = ::open((scratch.path() / "locked").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(load("locked"), error::permission_denied);
    EXPECT_TRUE(buffer_holds({}));
    ::flock(holder, LOCK_UN);
    ::close(holder);
    EXPECT_EQ(load("locked"), std::nullopt);
}

TEST_F(LoadNamesTest, LettersOfEitherCaseFindTheFile) {
    scratch.write("FMKIT.SC1", image_file({1}));
    scratch.write("fmkit.sc2", image_file({2}));
    scratch.write("Shots/Inner/Fmkit.Sc3", image_file({3}));
    check_found({{"fmkit.sc1", 1}, {"FMKIT.SC1", 1}, {"FMKIT.SC2", 2}, {"fMkIt.Sc2", 2},
                 {"SHOTS\\INNER\\FMKIT.SC3", 3}, {"shots/inner/fmkit.sc3", 3},
                 {"./Shots//inner\\FMKIT.sc3", 3}, {"shots/../FMKIT.sc2", 2}});
}

TEST_F(LoadNamesTest, TheExactNameWinsThenTheFirstInByteOrder) {
    scratch.write("fmKIT.sc1", image_file({1}));
    scratch.write("Fmkit.sc1", image_file({2}));
    scratch.write("fmkit.SC1", image_file({3}));
    // Byte order puts upper-case letters first: "Fmkit.sc1" < "fmKIT.sc1" < "fmkit.SC1".
    check_found({{"fmKIT.sc1", 1}, {"fmkit.SC1", 3}, {"FMKIT.SC1", 2}, {"fmkit.sc1", 2}});
}

// ---- Failures that need an unprivileged process or a small file table ------------

// The error number of a load in the child, 0 when it loads.
int child_load(ImageFiles& images, std::string_view name) {
    try {
        images.load_memory_image(name, 0);
    } catch (const Failed& failed) {
        return failed.number;
    }
    return 0;
}

TEST_F(LoadNamesTest, AccessRefusedByPermissions) {
    scratch.write("secret", image_file({1}));
    fs::permissions(scratch.path() / "secret", fs::perms::none);
    scratch.write("closed/inside", image_file({1}));
    fs::permissions(scratch.path() / "closed", fs::perms::none);
    scratch.write("unlisted/INSIDE", image_file({1}));
    fs::permissions(scratch.path() / "unlisted", fs::perms(0111));  // may be entered, not read

    struct Case {
        const char* name;
        int error;
    };
    for (const Case c : {Case{"secret", error::path_file_access_error},
                         Case{"closed/inside", error::path_file_access_error},
                         Case{"unlisted/INSIDE", 0},
                         // The exact name is not there and the directory cannot be
                         // read to find it in another case.
                         Case{"unlisted/inside", error::device_unavailable}}) {
        const std::optional<int> status = in_child([&] { return child_load(images, c.name); }, true);
        if (!status) GTEST_SKIP() << "cannot run a check as an unprivileged user";
        EXPECT_EQ(*status, c.error) << c.name;
    }
}

TEST_F(LoadNamesTest, NoFreeHandleIsTooManyFiles) {
    scratch.write("plain", image_file({1}));
    const std::optional<int> status = in_child(
        [&] {
            // One failing load first, while descriptors are free: the
            // undefined-behaviour checker of the sanitizer build reads files
            // of its own the first time it checks the failure call.
            if (child_load(images, "missing") != error::file_not_found) return 253;
            // Use up every descriptor the process may have.
            const rlimit limit{32, 32};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 252;
            while (::open("/dev/null", O_RDONLY) >= 0) {
            }
            return child_load(images, "plain");
        },
        false);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, error::too_many_files);
}

// ---- The program's data folder, looked in after the current one ----------------

TEST_F(LoadNamesTest, TheUsersFolderFirstThenTheDataFolderThenNotFound) {
    // The installed file's image starts with 0xDA, the user's with 0x05.
    constexpr std::uint8_t installed_byte = 0xDA;
    constexpr std::uint8_t user_byte = 0x05;
    using Prepare = std::function<void(const TempDir& user, const TempDir& installed)>;
    struct Case {
        const char* what;
        Prepare prepare;
        bool unprivileged;  // the case needs a process that may be refused access
        int error;          // 0: it loads
        std::uint8_t first_byte;
    };
    const std::vector<Case> cases = {
        {"found only in the data folder", [](auto&, auto&) {}, false, 0, installed_byte},
        {"found in the data folder in another case",
         [](auto&, auto& installed) { fs::rename(installed.path() / "fmkit.sc1", installed.path() / "FMKIT.SC1"); },
         false, 0, installed_byte},
        {"the user's file wins", [&](auto& user, auto&) { user.write("FmKit.Sc1", image_file({user_byte})); }, false, 0,
         user_byte},
        {"a user's directory of that name", [](auto& user, auto&) { fs::create_directory(user.path() / "fmkit.sc1"); },
         false, error::path_file_access_error, untouched},
        {"a user's bad file", [](auto& user, auto&) { user.write("fmkit.sc1", {0xFE, 0, 0}); }, false,
         error::bad_file_mode, untouched},
        {"a user's symbolic link to a file",
         [&](auto& user, auto&) {
             user.write("mine", image_file({user_byte}));
             fs::create_symlink("mine", user.path() / "fmkit.sc1");
         },
         false, 0, user_byte},
        {"a user's symbolic link to nothing",
         [](auto& user, auto&) { fs::create_symlink("gone", user.path() / "fmkit.sc1"); }, false,
         error::file_not_found, untouched},
        {"a user's symbolic link to nothing in another case",
         [](auto& user, auto&) { fs::create_symlink("gone", user.path() / "FMKIT.SC1"); }, false,
         error::file_not_found, untouched},
        {"a user's symbolic link in a loop",
         [](auto& user, auto&) { fs::create_symlink("fmkit.sc1", user.path() / "fmkit.sc1"); }, false,
         error::path_file_access_error, untouched},
        {"a user's unreadable file",
         [&](auto& user, auto&) {
             user.write("fmkit.sc1", image_file({user_byte}));
             fs::permissions(user.path() / "fmkit.sc1", fs::perms::none);
         },
         true, error::path_file_access_error, untouched},
        {"missing everywhere", [](auto&, auto& installed) { fs::remove(installed.path() / "fmkit.sc1"); }, false,
         error::file_not_found, untouched},
        {"no data folder at all", [](auto&, auto& installed) { fs::remove_all(installed.path()); }, false,
         error::file_not_found, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir user;
        TempDir installed;
        installed.write("fmkit.sc1", image_file({installed_byte}));
        c.prepare(user, installed);
        ImageFiles files{screen, failure, user.path(), installed.path()};
        files.image_buffer().data()[0] = untouched;
        const std::optional<int> status = in_child(
            [&] {
                const int error = child_load(files, "fmkit.sc1");
                // The first byte tells whose file was loaded.
                if (error != 0) return error;
                return files.image_buffer().data()[0] == c.first_byte ? 0 : 254;
            },
            c.unprivileged);
        if (!status) GTEST_SKIP() << "cannot run a check as an unprivileged user";
        EXPECT_EQ(*status, c.error);
    }
}

TEST(LoadMemoryImageWords, AFailureIsExplainedWithTheFileTheFoldersLookedInAndTheCause) {
    using Prepare = std::function<void(const TempDir& user, const TempDir& installed)>;
    struct Case {
        const char* what;
        Prepare prepare;
        bool with_data_folder;
        std::uint16_t offset;
        int error;
        // The words, with U for the user's folder and I for the data folder.
        std::string words;
    };
    const std::vector<Case> cases = {
        {"missing everywhere", [](auto&, auto&) {}, true, 0, error::file_not_found,
         "the image file 'fmkit.sc1': no such file (looked for in 'U', then in 'I')"},
        {"missing, with no data folder", [](auto&, auto&) {}, false, 0, error::file_not_found,
         "the image file 'fmkit.sc1': no such file (looked for in 'U')"},
        {"a user's symbolic link to nothing",
         [](auto& user, auto&) { fs::create_symlink("gone", user.path() / "fmkit.sc1"); }, true, 0,
         error::file_not_found, "the image file 'fmkit.sc1': a symbolic link to nothing (looked for in 'U')"},
        {"a user's folder of that name",
         [](auto& user, auto&) { fs::create_directory(user.path() / "fmkit.sc1"); }, true, 0,
         error::path_file_access_error, "the image file 'fmkit.sc1': it cannot be read: it is a folder (looked for in 'U')"},
        {"a user's symbolic link in a loop",
         [](auto& user, auto&) { fs::create_symlink("fmkit.sc1", user.path() / "fmkit.sc1"); }, true, 0,
         error::path_file_access_error,
         "the image file 'fmkit.sc1': it cannot be read: it is a symbolic link in a loop (looked for in 'U')"},
        {"a short header in the data folder",
         [](auto&, auto& installed) { installed.write("fmkit.sc1", {0xFD, 0, 0}); }, true, 0, error::bad_file_mode,
         "the image file 'fmkit.sc1' in 'I': 3 bytes, shorter than the 7-byte header of a memory-image file"},
        {"a user's file that is no memory-image file",
         [](auto& user, auto&) { user.write("fmkit.sc1", {0xFE, 0, 0, 0, 0, 0, 0}); }, true, 0,
         error::bad_file_mode,
         "the image file 'fmkit.sc1' in 'U': not a memory-image file (its first byte is 0xFE, not 0xFD)"},
        {"a short image", [](auto& user, auto&) { user.write("fmkit.sc1", {0xFD, 0, 0, 0, 0, 9, 0, 1, 2}); }, true,
         0, error::bad_file_mode,
         "the image file 'fmkit.sc1' in 'U': the header gives 9 image bytes, but only 2 follow"},
        {"an image longer than the room at the offset",
         [](auto& user, auto&) { user.write("fmkit.sc1", image_file(Bytes(10, 1))); }, true, 31'995,
         error::out_of_memory,
         "the image file 'fmkit.sc1' in 'U': the header gives 10 image bytes, more than the 5 bytes of room in the "
         "image buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir user;
        TempDir installed;
        c.prepare(user, installed);
        RecordingFailure failure;
        Screen screen{failure};
        ImageFiles files{screen, failure, user.path(), c.with_data_folder ? installed.path() : fs::path()};
        EXPECT_EQ(failure_of([&] { files.load_memory_image("fmkit.sc1", c.offset); }), c.error);
        std::string expected = c.words;
        for (const auto& [letter, folder] : {std::pair{std::string("'U'"), user.path()},
                                            std::pair{std::string("'I'"), installed.path()}}) {
            if (const std::size_t at = expected.find(letter); at != std::string::npos) {
                expected.replace(at, letter.size(), "'" + folder.string() + "'");
            }
        }
        EXPECT_EQ(failure.explanation, expected);
    }
}

TEST(LoadMemoryImageWords, ABlockThatCannotBePutNamesTheFileItCameFrom) {
    // A block header of width, height (little-endian words), then its rows.
    const auto block_file = [](int width, int height, std::size_t body_bytes) {
        Bytes block{static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                    static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)};
        block.resize(block.size() + body_bytes, 0);
        return image_file(block);
    };
    struct Case {
        const char* what;
        Bytes file;
        std::size_t put_at;  // the block's offset in the buffer
        std::string words;   // after "the image file 'fmkit.sc1' in 'U': "; empty: none
    };
    const std::vector<Case> cases = {
        {"wider than the screen", block_file(700, 2, 4 * 88 * 2), 0,
         "its image block of 700 x 2 pixels does not fit on the screen of 640 x 350 at 0, 0"},
        {"taller than the screen", block_file(8, 400, 4 * 400), 0,
         "its image block of 8 x 400 pixels does not fit on the screen of 640 x 350 at 0, 0"},
        // Its rows would reach past the end of the buffer.
        {"longer than the buffer", block_file(640, 100, 4), 0,
         "its image block of 640 x 100 pixels needs 32004 bytes, more than the 32000 the image buffer holds from its "
         "start"},
        {"a block elsewhere in the buffer is not the file's", block_file(700, 2, 4), 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir user;
        user.write("fmkit.sc1", c.file);
        RecordingFailure failure;
        Screen screen{failure};
        screen.set_screen_mode(9);
        ImageFiles files{screen, failure, user.path(), fs::path()};
        files.load_memory_image("fmkit.sc1", 0);
        if (c.put_at != 0) {
            // A block header of its own there, too wide.
            files.image_buffer().data()[c.put_at] = 0xBC;
            files.image_buffer().data()[c.put_at + 1] = 0x02;
        }
        EXPECT_EQ(failure_of([&] { files.put_block(0, 0, c.put_at, PutAction::copy); }), error::illegal_function_call);
        EXPECT_EQ(failure.explanation,
                  c.words.empty() ? "" : "the image file 'fmkit.sc1' in '" + user.path().string() + "': " + c.words);
    }
}

}  // namespace
}  // namespace torveld
