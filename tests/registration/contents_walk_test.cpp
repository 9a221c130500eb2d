// The walk over "VKRContentsSection" and the removal of deleted products'
// components it drives: continuation entries that the reader left unjoined,
// keys and values beyond the walk's bounds, and paths that are not absolute.

#include <gtest/gtest.h>

#include "registration/contents_walk.h"
#include "registration/merge_run.h"

namespace {

using vks_registration::ContentsEntry;
using vks_registration::walkContents;

// A document read from text, disposed with the object.
struct Document {
    // Reads the text through a callback that hands it out piece by piece. The source is a local of
    // the constructor, which suffices because the line file using it is disposed before the
    // constructor returns. The document owns its handle until the destructor, so an object is used
    // in place and not copied.
    explicit Document(const std::string& text) : handle(IniNew(0)) {
        struct Source {
            const std::string* text;
            size_t offset;
        } source{&text, 0};
        LineFile* lines = LineFileNew(
            [](void* s, uint32_t count, uint32_t* read, char* buffer) -> int32_t {
                Source* src = static_cast<Source*>(s);
                // At the end of the text n is 0, so further calls copy nothing and report zero
                // characters.
                const size_t n = std::min<size_t>(count, src->text->size() - src->offset);
                memcpy(buffer, src->text->data() + src->offset, n);
                src->offset += n;
                *read = static_cast<uint32_t>(n);
                return 0;
            },
            &source);
        IniRead(handle, IniLineFileInputFunction, lines);
        LineFileDispose(lines);
    }
    ~Document() { IniDispose(handle); }
    IniHandle* handle;
};

// One logical entry as the walk reports it, in strings of its own. First and last are the
// positions, counted from 1, of the section's entries it was made from; they differ only when
// several pieces were joined.
struct Walked {
    std::string name;
    std::string path;
    int32_t first;
    int32_t last;
    bool operator==(const Walked& o) const {
        return name == o.name && path == o.path && first == o.first && last == o.last;
    }
};

void PrintTo(const Walked& w, std::ostream* out) {
    *out << "{" << w.name << ", " << w.path << ", " << w.first << ", " << w.last << "}";
}

// Puts the section's header before the given lines and walks the result. The entries are copied
// out because the document is disposed on return.
std::vector<Walked> walk(const std::string& section) {
    Document document("[VKRContentsSection]\n" + section);
    std::vector<Walked> out;
    for (const ContentsEntry& e : walkContents(document.handle)) {
        out.push_back(Walked{e.name, e.path, e.first, e.last});
    }
    return out;
}

TEST(ContentsWalk, PlainEntriesAreOneEach) {
    // The second value is quoted, and its doubled backslash in the file comes out as a single one.
    EXPECT_EQ(walk("a=/p/a.vkr\nb=\"/p/b\\\\.vkr\"\n"),
              (std::vector<Walked>{{"a", "/p/a.vkr", 1, 1}, {"b", "/p/b\\.vkr", 2, 2}}));
}

// The pieces of dd sit at positions 2 and 3 and join to "/c/zq-rt/system/b.vkr". A different name
// before "Line" begins a new logical entry, so ee does not run on from dd. A single piece loses
// its suffix as well, whatever its number, as ff shows with 0009.
TEST(ContentsWalk, UnjoinedContinuationEntriesFormOneLogicalEntry) {
    // No piece 1, so the reader leaves the pieces as they are.
    EXPECT_EQ(walk("a=/p/a.vkr\n"
                   "dd Line0002=/c/zq-rt/sys\n"
                   "dd Line0003=tem/b.vkr\n"
                   "ee Line0002=/x\n"
                   "z=/p/z.vkr\n"
                   "ff Line0009=/tail\n"),
              (std::vector<Walked>{{"a", "/p/a.vkr", 1, 1},
                                   {"dd", "/c/zq-rt/system/b.vkr", 2, 3},
                                   {"ee", "/x", 4, 4},
                                   {"z", "/p/z.vkr", 5, 5},
                                   {"ff", "/tail", 6, 6}}));
}

// "x Line0002" has ten characters and keeps its whole key, while "dd Line0002" above has eleven
// and is taken as a piece.
TEST(ContentsWalk, ShortKeysEndingInLineAreNotContinuations) {
    // Ten characters are one too few.
    EXPECT_EQ(walk("Line0002=/a\nx Line0002=/b\n"),
              (std::vector<Walked>{{"Line0002", "/a", 1, 1}, {"x Line0002", "/b", 2, 2}}));
}

// The bounds are 79 characters for a name and 1023 for a path. The path's bound holds for the
// joined value: two pieces of 3000 still give 1023.
TEST(ContentsWalk, KeysAndValuesAreCutAtTheirBounds) {
    const std::string key(200, 'k');
    const std::string value(3000, 'v');
    const std::vector<Walked> walked =
        walk(key + "=" + value + "\n" + "pp Line0002=" + value + "\npp Line0003=" + value + "\n");
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[0].name, std::string(79, 'k'));
    EXPECT_EQ(walked[0].path, std::string(1023, 'v'));
    EXPECT_EQ(walked[1].name, "pp");
    EXPECT_EQ(walked[1].path, std::string(1023, 'v'));
    // The second piece adds no text, since the first has filled the path, but it still belongs to
    // the entry and must not be walked as one of its own.
    EXPECT_EQ(walked[1].last, 3);
}

// Each test gets a fresh system directory, writes the registration file and any products into it,
// and only then runs the merge, which works on what it finds there.
class DeletedProducts : public testing::Test {
protected:
    vks_test::SystemDirectory dir;
};

TEST_F(DeletedProducts, ContinuationEntriesGoWithTheirComponent) {
    dir.root().writeFile(vks_test::k_RegistrationFile,
                         "[dd]\nFileName=x\n[kept]\nFileName=y\n"
                         "[Registration]\n/c/zq-rt/system/gone.vkr=1 2\ngone.vkr=1 2\n"
                         "[VKRContentsSection]\n"
                         "dd Line0002=/c/zq-rt/system/\ndd Line0003=gone.vkr\n"
                         "kept=/c/zq-rt/system/here.vkr\n"
                         "[ZULComponents]\ndd=dd\nkept=kept\n");
    dir.writeProduct("here.vkr", "[ZULComponents]\n");
    // here.vkr is new, so merged: what it brought before goes; gone.vkr's
    // dictionary goes because its product is gone.
    auto document = vks_test::runMerge();
    IniHandle* h = document->handle();
    EXPECT_EQ(IniSectionExists(h, "dd"), 0);
    EXPECT_EQ(IniEntryExists(h, "ZULComponents", "dd"), 0);
    // The product is recorded under its bare name and under its full path, and both records have
    // to go.
    EXPECT_EQ(IniEntryExists(h, "Registration", "gone.vkr"), 0);
    EXPECT_EQ(IniEntryExists(h, "Registration", "/c/zq-rt/system/gone.vkr"), 0);
    EXPECT_EQ(IniGetNumEntries(h, "VKRContentsSection"), 0);  // here.vkr brought nothing
    EXPECT_EQ(IniSectionExists(h, "kept"), 0);                // dropped by here.vkr's merge
}

// The file b.vkr is never written, so b counts as deleted. Its entry follows the relative one, so
// its removal shows that the walk went on.
TEST_F(DeletedProducts, RelativePathsDoNotStopTheWalk) {
    dir.root().writeFile(vks_test::k_RegistrationFile,
                         "[a]\nFileName=x\n[b]\nFileName=y\n"
                         "[VKRContentsSection]\na=relative/a.vkr\nb=/c/zq-rt/system/b.vkr\n"
                         "[ZULComponents]\na=a\nb=b\n");
    auto document = vks_test::runMerge();
    IniHandle* h = document->handle();
    // Nothing says the relative one's product is gone: its component stays.
    EXPECT_EQ(IniSectionExists(h, "a"), 1);
    EXPECT_EQ(IniEntryExists(h, "VKRContentsSection", "a"), 1);
    EXPECT_EQ(IniSectionExists(h, "b"), 0);
    EXPECT_EQ(IniEntryExists(h, "ZULComponents", "b"), 0);
    EXPECT_EQ(IniEntryExists(h, "VKRContentsSection", "b"), 0);
}

// Removing a component removes the section of its name, and here that is the very section being
// walked. The entry for x comes after it and its product is gone too, so x must still be removed.
TEST_F(DeletedProducts, ComponentNamedLikeTheContentsSectionCannotDerailTheWalk) {
    dir.root().writeFile(vks_test::k_RegistrationFile,
                         "[VKRContentsSection]\nVKRContentsSection=/c/zq-rt/system/gone.vkr\n"
                         "x=/c/zq-rt/system/gone.vkr\n[x]\nFileName=x\n");
    auto document = vks_test::runMerge();
    EXPECT_EQ(IniSectionExists(document->handle(), "x"), 0);
}

}  // namespace
