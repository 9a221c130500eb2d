// Reading documents: the line grammar, byte-order marks, line ends, quoted
// values, numbered runs, repeated sections, long lines, the file reader's
// errors, and the agreement of the file reader with IniRead over a LineFile.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ini/ini.h"
#include "ini_test_util.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_fs.h"

namespace {

using ini_test::dump;
using ini_test::fixture;
using ini_test::newDoc;
using ini_test::readBytes;

// Under the /c/ root that the path names, a TempRoot keeps the real file; tests that need the
// host's own path ask hostPath for it.
constexpr char k_Path[] = "/c/zq-rt/system/test.ini";

// Reads bytes as a file, through IniReadFile.
int32_t readFileBytes(const vks_test::TempRoot& root, IniHandle* handle, const std::string& bytes) {
    // Several tests read more than one text through the same root, so each write must take the
    // place of the file before it.
    root.writeFile(k_Path, bytes);
    return IniReadFile(handle, k_Path);
}

// The file reader and IniRead over a LineFile (whole blocks, and one byte per
// block) agree on the document and on the first error line.
void expectReadersAgree(const vks_test::TempRoot& root, const std::string& bytes,
                        int32_t allowEmpty = 0, int32_t sorted = 0) {
    // Reading adds to what a document already holds, so each reader needs a document of its own.
    auto viaFile = newDoc(sorted);
    auto viaLines = newDoc(sorted);
    auto viaBytes = newDoc(sorted);
    // The setting has to be in place before the reads, since it decides whether a line such as
    // "k=" becomes an entry or counts as malformed.
    for (IniHandle* h : {viaFile.get(), viaLines.get(), viaBytes.get()})
        IniSetAllowEmptyValues(h, allowEmpty);
    EXPECT_EQ(readFileBytes(root, viaFile.get(), bytes), 0);
    EXPECT_EQ(readBytes(viaLines.get(), bytes), 0);
    // With one byte per block, a CR LF pair, a quoted value or a byte-order mark is split between
    // blocks, so state lost between two blocks shows up here.
    EXPECT_EQ(readBytes(viaBytes.get(), bytes, 1), 0);
    // dump writes "@" and the line number after each section and entry unless its second argument
    // is false, so the readers must agree on line numbers too, not just on names and values.
    EXPECT_EQ(dump(viaFile.get()), dump(viaLines.get()));
    EXPECT_EQ(dump(viaFile.get()), dump(viaBytes.get()));
    EXPECT_EQ(IniGetFirstErrorLine(viaFile.get()), IniGetFirstErrorLine(viaLines.get()));
    EXPECT_EQ(IniGetFirstErrorLine(viaFile.get()), IniGetFirstErrorLine(viaBytes.get()));
}

// Replaces from left to right and resumes behind the text just put in. With "\n" to "\r\n", "a\nb"
// matches at 1 and the search goes on at 3; going on at 1 or 2 would find the new "\n" again and
// never end. For the same reason `from` must not be empty.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(IniReadFile, TheLineGrammar) {
    vks_test::TempRoot root;
    auto doc = newDoc();
    ASSERT_EQ(readFileBytes(root, doc.get(), fixture("grammar.ini")), 0);
    EXPECT_EQ(dump(doc.get()),
              "[General]@4\n"
              "name=value@5\n"
              "spaced key=spaced value@6\n"
              "# a=b@7\n"
              "brackets=[x] ; not a comment = really@8\n"
              "quoted=  padded   q@9\n"
              "lonequote=\"@10\n"
              "emptyquoted= q@11\n"
              "[Second]@18\n"
              "x=1@19\n");
    // The empty value is the first malformed line; the entry before the
    // first section is ignored without being malformed.
    EXPECT_EQ(IniGetFirstErrorLine(doc.get()), 12);

    auto lenient = newDoc();
    EXPECT_EQ(IniSetAllowEmptyValues(lenient.get(), 1), 1);
    ASSERT_EQ(readFileBytes(root, lenient.get(), fixture("grammar.ini")), 0);
    const char* value = nullptr;
    EXPECT_EQ(IniGetRawString(lenient.get(), "General", "novalue", &value), 1);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(IniGetFirstErrorLine(lenient.get()), 13);
}

// Each text goes through IniRead for the expected result and then through all three readers for
// agreement. The rows fix where a line is split: a section name ends at the first "]", so "[a]b]"
// gives "a"; a key ends at the first "=", so "k = a = b" gives the value "a = b"; and one outer
// pair of quotes is taken off, so "\"x\"y\"" leaves x"y.
TEST(IniRead, MalformedLinesAndTheFirstErrorLine) {
    struct Case {
        const char* text;
        // Lines count from 1, and -1 means that no line was malformed. The second row has three
        // bad lines, 2 to 4, of which 2 is reported.
        int32_t firstError;
        // This is the dump without line numbers; expectReadersAgree compares those.
        const char* document;
    } cases[] = {
        {"[ Name ]  trailing text\n", -1, "[Name]\n"},
        {"[s]\n[]\n[  ]\n[Name\n", 2, "[s]\n"},
        {"[s]\nno equals\n=starts with equals\n", 2, "[s]\n"},
        {"[s]\n  =x\nk=\n", 2, "[s]\n"},
        {"[s]\nk=\n", 2, "[s]\n"},
        {"before=first section\n[s]\n", -1, "[s]\n"},
        {"[s]\nk = a = b\n[t] x\nk2=[v];w#\n", -1, "[s]\nk=a = b\n[t]\nk2=[v];w#\n"},
        {"[s]\nq=\"\"\"\nr=\"x\"y\"\n", -1, "[s]\nq=\" q\nr=x\"y q\n"},
        {"[a]b]\nk=v\n", -1, "[a]\nk=v\n"},
    };
    vks_test::TempRoot root;
    for (const Case& c : cases) {
        auto doc = newDoc();
        EXPECT_EQ(readBytes(doc.get(), c.text), 0) << c.text;
        EXPECT_EQ(IniGetFirstErrorLine(doc.get()), c.firstError) << c.text;
        EXPECT_EQ(dump(doc.get(), false), c.document) << c.text;
        expectReadersAgree(root, c.text);
    }
}

TEST(IniRead, TheFirstErrorLineIsSetOnceForAllReads) {
    auto doc = newDoc();
    ASSERT_EQ(readBytes(doc.get(), "[s]\nk=v\nbad\n"), 0);
    ASSERT_EQ(readBytes(doc.get(), "worse\n"), 0);
    EXPECT_EQ(IniGetFirstErrorLine(doc.get()), 3);
}

TEST(IniReadFile, EveryLineEndGivesTheSameDocument) {
    const std::string lf = fixture("line_ends.ini");
    vks_test::TempRoot root;
    auto reference = newDoc();
    ASSERT_EQ(readFileBytes(root, reference.get(), lf), 0);
    EXPECT_EQ(dump(reference.get()), "[Alpha]@2\none=1@3\ntwo=2 q@5\n[Beta]@7\nthree=3@8\n");
    for (const char* end : {"\r", "\r\n", "\n\r"}) {
        const std::string variant = replaceAll(lf, "\n", end);
        auto doc = newDoc();
        ASSERT_EQ(readFileBytes(root, doc.get(), variant), 0);
        // The length is printed because "\r" and "\r\n" both begin with CR: they show as CR1 and
        // CR2, and "\n\r" as LF2.
        EXPECT_EQ(dump(doc.get()), dump(reference.get()))
            << "line end " << (end[0] == '\r' ? "CR" : "LF") << strlen(end);
        expectReadersAgree(root, variant);
    }
}

TEST(IniReadFile, ByteOrderMarks) {
    vks_test::TempRoot root;
    const std::string text = fixture("line_ends.ini");
    auto plain = newDoc();
    ASSERT_EQ(readFileBytes(root, plain.get(), text), 0);
    auto marked = newDoc();
    // The dumps include line numbers, so the mark must vanish without taking a line or sticking to
    // the first one.
    ASSERT_EQ(readFileBytes(root, marked.get(), "\xEF\xBB\xBF" + text), 0);
    EXPECT_EQ(dump(marked.get()), dump(plain.get()));

    // The explicit lengths keep the zero bytes; built from the bare literal, the last mark would
    // be an empty string and the test would read plain text.
    const std::string refused[] = {std::string("\xFF\xFE", 2), std::string("\xFE\xFF", 2),
                                   std::string("\xFF\xFE\0\0", 4), std::string("\0\0\xFE\xFF", 4)};
    for (const std::string& mark : refused) {
        auto doc = newDoc();
        // The document is filled beforehand to show that a refused file leaves earlier content
        // alone. It is filled through IniRead, which gives the handle no path, so the check of
        // IniFileChanged below can tell whether the refused path was kept.
        ASSERT_EQ(readBytes(doc.get(), "[kept]\nk=v\n"), 0);
        EXPECT_EQ(readFileBytes(root, doc.get(), mark + text), IniErrUnsupportedEncoding);
        EXPECT_EQ(dump(doc.get(), false), "[kept]\nk=v\n");
        EXPECT_EQ(IniFileChanged(doc.get()), IniErrEmptyPath);  // not remembered
    }
    // Beginnings that are no mark are read as text.
    auto shortMark = newDoc();
    EXPECT_EQ(readFileBytes(root, shortMark.get(), "\xEF\xBB\n[s]\nk=v\n"), 0);
    EXPECT_EQ(dump(shortMark.get(), false), "[s]\nk=v\n");
    EXPECT_EQ(IniGetFirstErrorLine(shortMark.get()), 1);
    auto oneByte = newDoc();
    EXPECT_EQ(readFileBytes(root, oneByte.get(), "\xFF"), 0);
    EXPECT_EQ(IniGetFirstErrorLine(oneByte.get()), 1);
}

TEST(IniReadFile, QuotedValuesAndNumberedRuns) {
    vks_test::TempRoot root;
    auto doc = newDoc();
    ASSERT_EQ(readFileBytes(root, doc.get(), fixture("runs.ini")), 0);
    EXPECT_EQ(dump(doc.get()),
              "[Runs]@1\n"
              "k=abcd q@2\n"
              "other=x@4\n"
              "lone Line0002=stays@5\n"
              "v=one@6\n"
              "w=ab@7\n"
              "w=cd@9\n"
              "a=xy@11\n"
              "big Line99999999999=overflow@13\n"
              "kLine0001=no space@14\n"
              "n Line0001x=not digits@15\n"
              "[Next]@16\n"
              "k Line0002=not joined across sections q@17\n");
    expectReadersAgree(root, fixture("runs.ini"));
    // The last argument asks for sorted documents, where the joining of pieces has to work
    // together with the reordering of entries.
    expectReadersAgree(root, fixture("runs.ini"), 0, 1);
}

// The limit is on the base, not on the whole key: 255 characters plus the nine of " Line0001"
// still join, while a base of 256 keeps both pieces as separate entries under their full names.
TEST(IniRead, RunsWithLongBaseNamesAreNotJoined) {
    const std::string base255(255, 'b');
    const std::string base256(256, 'b');
    auto doc = newDoc();
    ASSERT_EQ(readBytes(doc.get(), "[s]\n" + base255 + " Line0001=x\n" + base255 + " Line0002=y\n" +
                                       base256 + " Line0001=x\n" + base256 + " Line0002=y\n"),
              0);
    EXPECT_EQ(dump(doc.get(), false),
              "[s]\n" + base255 + "=xy\n" + base256 + " Line0001=x\n" + base256 + " Line0002=y\n");
}

TEST(IniReadFile, RepeatedSectionsStaySeparate) {
    vks_test::TempRoot root;
    for (int32_t sorted : {0, 1}) {
        auto doc = newDoc(sorted);
        ASSERT_EQ(readFileBytes(root, doc.get(), fixture("repeated.ini")), 0);
        EXPECT_EQ(IniGetNumSections(doc.get()), 3);
        const char* value = nullptr;
        // The lookup uses capitals to show that names match regardless of case. In a sorted
        // document it is left open which of the equal sections answers, so the value is checked
        // for the unsorted one alone.
        ASSERT_EQ(IniGetRawString(doc.get(), "ABC", "KEY", &value), 1);
        if (!sorted) {
            // A linear search finds the first section of the name.
            EXPECT_STREQ(value, "1");
            EXPECT_EQ(IniGetNumEntries(doc.get(), "abc"), 1);
        }
        expectReadersAgree(root, fixture("repeated.ini"), 0, sorted);
    }
    // Reading again appends another section of the same name.
    auto doc = newDoc();
    ASSERT_EQ(readFileBytes(root, doc.get(), "[abc]\nx=1\n"), 0);
    ASSERT_EQ(readFileBytes(root, doc.get(), "[ABC]\nx=2\n"), 0);
    EXPECT_EQ(dump(doc.get(), false), "[abc]\nx=1\n[ABC]\nx=2\n");
}

// The second read adds sections that belong before and between the first ones, so sorting just the
// new part would not do. Case is ignored in the order: by bytes "A0" would come before "a", but
// here it follows. Entries are ordered as well, with y before z.
TEST(IniReadFile, ASortedDocumentIsSortedAfterEachRead) {
    vks_test::TempRoot root;
    auto doc = newDoc(1);
    ASSERT_EQ(readFileBytes(root, doc.get(), "[b]\nz=1\ny=2\n[a]\nk=v\n"), 0);
    ASSERT_EQ(readFileBytes(root, doc.get(), "[c]\nm=1\n[A0]\nk=v\n"), 0);
    EXPECT_EQ(dump(doc.get(), false), "[a]\nk=v\n[A0]\nk=v\n[b]\ny=2\nz=1\n[c]\nm=1\n");
    const char* value = nullptr;
    EXPECT_EQ(IniGetRawString(doc.get(), "C", "M", &value), 1);
    EXPECT_EQ(IniGetRawString(doc.get(), "b", "y", &value), 1);
    EXPECT_STREQ(value, "2");
}

TEST(IniReadFile, EmptyAndCommentOnlyFiles) {
    vks_test::TempRoot root;
    for (const char* text : {"", "; only\n\n  ; comments\r\n", "\n\n\n", "   "}) {
        auto doc = newDoc();
        EXPECT_EQ(readFileBytes(root, doc.get(), text), 0);
        EXPECT_EQ(IniGetNumSections(doc.get()), 0);
        EXPECT_EQ(IniGetFirstErrorLine(doc.get()), -1);
    }
}

// The lengths sit on both sides of likely buffer sizes, and the bytes in front of the value
// ("k254=" is five) shift where each line crosses a block.
TEST(IniReadFile, LinesOfAnyLength) {
    std::string bytes = "[s]\n";
    std::vector<size_t> lengths = {254, 255, 256, 257, 511, 512, 513, 2083, 2084, 2085, 9000};
    vks_test::TempRoot root;
    for (size_t length : lengths) {
        bytes += "k" + std::to_string(length) + "=" + std::string(length, 'v') + "\r\n";
    }
    // The blank line is long enough to need several blocks and must still count as one line. The
    // last entry has no line end, so it has to be taken when the file ends.
    bytes += std::string(5000, ' ') + "\n" + "last=" + std::string(3000, 'x');
    auto doc = newDoc();
    ASSERT_EQ(readFileBytes(root, doc.get(), bytes), 0);
    for (size_t length : lengths) {
        const char* value = nullptr;
        ASSERT_EQ(IniGetRawString(doc.get(), "s", ("k" + std::to_string(length)).c_str(), &value),
                  1);
        EXPECT_EQ(strlen(value), length);
    }
    EXPECT_EQ(IniGetEntryLine(doc.get(), "s", "last"), 14);
    expectReadersAgree(root, bytes);
}

TEST(IniReadFile, FailuresToOpen) {
    vks_test::TempRoot root;
    auto doc = newDoc();
    EXPECT_EQ(IniReadFile(doc.get(), "/c/zq-rt/system/missing.ini"), IniErrOpenRead);
    EXPECT_EQ(IniReadFile(doc.get(), nullptr), IniErrOpenRead);
    // A directory is no file to read (special files at large: special_files_test.cpp).
    EXPECT_EQ(IniReadFile(doc.get(), "/c/zq-rt/system"), IniErrOpenRead);
    // A path longer than a handle can remember is refused, not cut.
    const std::string directory = "/c/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
    // The directory part is 3 + 120 + 1 + 120 + 1 = 245 characters, so ten more make a path of
    // 255, and the "g" below makes 256. Both files are written, so the length alone explains the
    // refusal.
    const std::string fits = directory + std::string(255 - directory.size(), 'f');
    const std::string tooLong = fits + "g";
    root.writeFile(fits, "[s]\nk=v\n");
    root.writeFile(tooLong, "[s]\nk=v\n");
    EXPECT_EQ(IniReadFile(doc.get(), tooLong.c_str()), IniErrOpenRead);
    EXPECT_EQ(IniReadFile(doc.get(), fits.c_str()), 0);
    // An answer of 0 needs the remembered path to lead back to the file, so all 255 characters
    // were kept.
    EXPECT_EQ(IniFileChanged(doc.get()), 0);
}

// A read call that hands out the first bytes of the file and then fails.
ssize_t s_readCalls = 0;
// Stands in for the read call. The count is for all calls made through the hook, so another read
// before the one under test would use up the single good one. The first call passes on at most 14
// bytes: "[s]\n" is 4, "first=1\n" is 8, and 2 are left for "se".
ssize_t failingRead(int fd, void* buffer, size_t count) {
    using ReadFunction = ssize_t (*)(int, void*, size_t);
    if (++s_readCalls > 1) {
        errno = EIO;
        return -1;
    }
    return reinterpret_cast<ReadFunction>(zqrtGetSyscall("read"))(fd, buffer,
                                                                  count < 14 ? count : 14);
}

TEST(IniReadFile, AReadErrorKeepsTheLinesReadBeforeIt) {
    vks_test::TempRoot root;
    root.writeFile(k_Path, "[s]\nfirst=1\nsecond=2\n");
    // The counter must be cleared before the hook is set, or a call left over from an earlier run
    // would make the first read fail.
    s_readCalls = 0;
    zqrtSetSyscall("read", reinterpret_cast<zqrtSyscallPtr>(failingRead));
    auto doc = newDoc();
    // This is an EXPECT so that a wrong answer doesn't leave the test before the hook is taken out
    // below; later tests would then read through it.
    EXPECT_EQ(IniReadFile(doc.get(), k_Path), IniErrRead);
    zqrtResetSyscalls();
    // "[s]\nfirst=1\nse" was read: the unfinished line is dropped.
    EXPECT_EQ(dump(doc.get(), false), "[s]\nfirst=1\n");
}

// Sets access and modification time alike, with zero nanoseconds, so that two calls one second
// apart differ by exactly that. It works on the host's path because utimensat is called directly.
int setModificationTime(const std::string& hostPath, time_t seconds) {
    struct timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return utimensat(AT_FDCWD, hostPath.c_str(), times, 0);
}

TEST(IniFileChanged, ComparesTheModificationTimeOfTheLastRead) {
    vks_test::TempRoot root;
    auto doc = newDoc();
    EXPECT_EQ(IniFileChanged(doc.get()), IniErrEmptyPath);
    root.writeFile(k_Path, "[s]\nk=v\n");
    // Times after 2038: the handle keeps the host's whole time_t.
    const time_t year2100 = static_cast<time_t>(4102444800LL);
    // The time is set before the read because the read is what stores the time to compare with.
    ASSERT_EQ(setModificationTime(root.hostPath(k_Path), year2100), 0);
    ASSERT_EQ(IniReadFile(doc.get(), k_Path), 0);
    EXPECT_EQ(IniFileChanged(doc.get()), 0);
    ASSERT_EQ(setModificationTime(root.hostPath(k_Path), year2100 + 1), 0);
    EXPECT_EQ(IniFileChanged(doc.get()), 1);
    ASSERT_EQ(unlink(root.hostPath(k_Path).c_str()), 0);
    // With the file gone there is no time to compare, which is answered as an error and not as a
    // change.
    EXPECT_EQ(IniFileChanged(doc.get()), IniErrInvalid);
}

// The read is first run with allocations counted, then repeated once for each of them with failure
// starting there. Every allocation on the way is thereby the first to fail once, in unsorted and
// sorted documents.
TEST(IniReadFile, RunningOutOfMemoryFailsCleanly) {
    vks_test::TempRoot root;
    std::string bytes = fixture("runs.ini") + fixture("grammar.ini");
    // Forty sections make the lists grow several times, and the two z pieces in each add the
    // allocations of a join.
    for (int i = 0; i < 40; ++i)
        bytes += "[s" + std::to_string(i) + "]\nk=v\nz Line0001=a\nz Line0002=b\n";
    root.writeFile(k_Path, bytes);
    for (int32_t sorted : {0, 1}) {
        auto whole = newDoc(sorted);
        long needed = 0;
        {
            ini_test::HeapLimit counter(0);
            ASSERT_EQ(IniReadFile(whole.get(), k_Path), 0);
            // The count is taken inside the block, while the limit is alive. The block then ends
            // it, so that the allocations of dump and of the test's own messages are not affected.
            needed = ini_test::HeapLimit::count();
        }
        for (long failFrom = 1; failFrom <= needed; ++failFrom) {
            auto doc = newDoc(sorted);
            int32_t result = 0;
            {
                ini_test::HeapLimit limit(failFrom);
                result = IniReadFile(doc.get(), k_Path);
            }
            // Either the read failed, or only allocations that may fail
            // without harm (a sort's buffer, trimming a list) did.
            if (result == 0) {
                // Success under a limit must mean the complete document; a shortened one with
                // result 0 would be a silent loss.
                EXPECT_EQ(dump(doc.get()), dump(whole.get())) << failFrom;
            } else {
                EXPECT_EQ(result, IniErrNoMemory) << failFrom;
            }
            // What was read can still be looked up.
            for (uint32_t s = 0; s < iniSectionCount(doc.get()); ++s) {
                const IniSection* section = iniSectionAt(doc.get(), s);
                EXPECT_EQ(IniSectionExists(doc.get(), section->name), 1);
                for (uint32_t e = 0; e < iniEntryCount(section); ++e) {
                    EXPECT_EQ(IniEntryExists(doc.get(), section->name, iniEntryAt(section, e)->key),
                              1)
                        << failFrom << " " << section->name << " " << iniEntryAt(section, e)->key;
                }
            }
        }
    }
    // Nor does IniRead leak when its first buffer cannot be had (the line
    // reader takes the first allocation).
    auto doc = newDoc();
    ini_test::HeapLimit limit(2);
    EXPECT_EQ(readBytes(doc.get(), "[s]\n"), IniErrNoMemory);
}

TEST(IniNew, InitialStateAndRunningOutOfMemory) {
    auto doc = newDoc();
    EXPECT_EQ(IniGetNumSections(doc.get()), 0);
    EXPECT_EQ(IniGetFirstErrorLine(doc.get()), -1);
    EXPECT_EQ(IniGetLastEntryLine(doc.get()), -1);
    // These setters answer with the previous setting, so each pair shows the initial value first:
    // unique entries start on, case sensitivity starts off.
    EXPECT_EQ(IniSetUniqueEntries(doc.get(), 0), 1);
    EXPECT_EQ(IniSetUniqueEntries(doc.get(), 1), 0);
    EXPECT_EQ(IniSetCaseSensitive(doc.get(), 1), 0);
    EXPECT_EQ(IniSetCaseSensitive(doc.get(), 0), 1);
    for (long failFrom = 1; failFrom <= 3; ++failFrom) {
        ini_test::HeapLimit limit(failFrom);
        IniHandle* handle = IniNew(0);
        // A limit of 3 may lie beyond what IniNew needs, so null is demanded only if an allocation
        // was really refused. The dispose below takes either outcome.
        if (ini_test::HeapLimit::failed()) {
            EXPECT_EQ(handle, nullptr);
        }
        IniDispose(handle);
    }
    IniDispose(nullptr);
}

}  // namespace
