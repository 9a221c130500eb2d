// Wildcard matching: the whole name against the whole pattern, "*" for any
// run, "?" for one character, everything else literally.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/osdep/path.h"

namespace {

namespace path = zq::vyn::osdep::path;

// The plain table of which pattern prefix matches which name prefix, as a
// reference to compare with.
bool referenceMatch(const std::string& pattern, const std::string& name) {
    const size_t m = pattern.size();
    const size_t n = name.size();
    std::vector<std::vector<bool>> match(m + 1, std::vector<bool>(n + 1, false));
    match[0][0] = true;
    for (size_t i = 1; i <= m; ++i) {
        for (size_t j = 0; j <= n; ++j) {
            const char p = pattern[i - 1];
            if (p == '*') {
                match[i][j] = match[i - 1][j] || (j > 0 && match[i][j - 1]);
            } else if (j > 0) {
                match[i][j] = match[i - 1][j - 1] && (p == '?' || p == name[j - 1]);
            }
        }
    }
    return match[m][n];
}

TEST(PathWildcard, MatchesWholeNamesOnly) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"*", "anything", true},
        {"?", "", false},
        {"?", "a", true},
        {"?", "ab", false},
        {"*.vkr", "a.vkr", true},
        {"*.vkr", "b.VKR", false},
        {"*.vkr", "c.vkr.bak", false},
        {"*.vkr", ".vkr", true},
        {"a*", "a", true},
        {"a*b", "ab", true},
        {"a*b", "axxb", true},
        {"a*b", "axxbc", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"**", "x", true},
        {"*?", "", false},
        {"*?", "x", true},
        {"?*?", "x", false},
        {"[ab]", "a", false},
        {"[ab]", "[ab]", true},
        {"\\*", "\\x", true},
        {"\\*", "*", false},
        {"abc", "ABC", false},
        {"vks.vkr", "vks.vkr", true},
        {"*a*a*a*b", "aaaaaaaab", true},
        {"*a*a*a*b", "aaaaaaaaa", false},
        {"\xe9*", "\xe9t\xe9", true},
        {"?", "\xff", true},
        // A literal with one "*" at either end, or none, against names that
        // are shorter, longer or differ at either end.
        {"*.vkr", "vkr", false},
        {"*.vkr", "a.vkx", false},
        {"ab*", "a", false},
        {"ab*", "abx", true},
        {"ab*", "xab", false},
        {"abc", "ab", false},
        {"abc", "abcd", false},
        {"abc", "xbc", false},
        {"*ab*", "xaby", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path::matchWildcard(c.pattern, c.name), c.match)
            << "'" << c.pattern << "' against '" << c.name << "'";
    }
}

TEST(PathWildcard, NullIsTheEmptyText) {
    EXPECT_TRUE(path::matchWildcard(nullptr, nullptr));
    EXPECT_TRUE(path::matchWildcard("*", nullptr));
    EXPECT_FALSE(path::matchWildcard(nullptr, "a"));
}

// Patterns that make a backtracking matcher try every way of placing its
// stars: with these lengths that would not finish within the test's time
// limit, while a single pass answers at once.
TEST(PathWildcard, ManyStarsDoNotMultiplyTheWork) {
    std::string pattern;
    for (int i = 0; i < 40; ++i) pattern += "*a";
    const std::string name(4000, 'a');
    EXPECT_FALSE(path::matchWildcard((pattern + "*b").c_str(), name.c_str()));
    EXPECT_TRUE(path::matchWildcard((pattern + "*").c_str(), name.c_str()));
    EXPECT_TRUE(path::matchWildcard((pattern + "*b").c_str(), (name + "b").c_str()));
}

// Random patterns of every size the matcher has (one word of states or
// several; masks in the object or on the heap, which many distinct letters
// need) against random names, all compared with the reference table.
TEST(PathWildcard, AgreesWithTheReferenceOnRandomCases) {
    std::mt19937 random(20240);
    const std::string alphabets[] = {"ab", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"};
    const size_t patternLengths[] = {0, 1, 3, 8, 30, 63, 64, 65, 130, 300};
    for (const std::string& letters : alphabets) {
        auto letter = [&] { return letters[random() % letters.size()]; };
        for (size_t length : patternLengths) {
            for (int round = 0; round < 60; ++round) {
                std::string pattern;
                for (size_t i = 0; i < length; ++i) {
                    const unsigned pick = random() % 6;
                    pattern += pick == 0 ? '*' : pick == 1 ? '?' : letter();
                }
                // Names built from the pattern match often; pure noise rarely.
                std::string name;
                for (char p : pattern) {
                    if (p == '*') {
                        const size_t run = random() % 3;
                        for (size_t k = 0; k < run; ++k) name += letter();
                    } else if (p == '?') {
                        name += letter();
                    } else {
                        name += p;
                    }
                }
                if (round % 3 == 1 && !name.empty()) name[random() % name.size()] = letter();
                if (round % 3 == 2) {
                    name.clear();
                    const size_t n = random() % (length + 4);
                    for (size_t i = 0; i < n; ++i) name += letter();
                }
                EXPECT_EQ(path::matchWildcard(pattern.c_str(), name.c_str()),
                          referenceMatch(pattern, name))
                    << "'" << pattern << "' against '" << name << "'";
            }
        }
    }
}

}  // namespace
