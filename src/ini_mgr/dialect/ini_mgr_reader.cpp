// Reading the INI manager's dialect.  The text is taken as white-space
// separated words, as "%s" conversions read it: a section header is one word
// "[name]", an entry is a key word, the word "=", and the rest of that line
// after any spaces, without the carriage returns of a CR LF line end.  Numbered continuation entries ("xLine0001", ...) are
// joined into one pending run that is set when any other word comes, or at
// the end of the text.
//
// The bounds of the fixed buffers the dialect has always been read with are
// kept as limits: a word over 255 characters, a value over 1024 or a joined
// run over 1021 ends the read as a fault of the file, with everything read
// before it kept.  A zero byte is garbage and ends the read the same way.

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string_view>

#include "ini_mgr/dialect/ini_mgr_document.h"
#include "ini_mgr/dialect/ini_mgr_words.h"
#include "vksutils/vkstypes.h"

namespace {

constexpr size_t k_MaxValue = 1024;
constexpr size_t k_MaxRun = 1021;

// The bounds of a guessed room (makeRoomForSection): what a small section
// may take at once, and how many times the entries read so far.
constexpr uint64_t k_SmallSectionRoom = 64;
constexpr uint64_t k_MostGrowth = 8;

inline bool isEnclosedInQuotes(const char* text, size_t length) {
    return length >= 2 && text[0] == '"' && text[length - 1] == '"';
}

class Reader {
public:
    Reader(const char* bytes, size_t size, IniMgrSections& sections)
        : m_pos(bytes), m_end(bytes + size), m_sections(sections) {}

    int32_t run() {
        const int32_t result = readAll();
        flushRun();
        return result;
    }

private:
    enum class Word { Read, End, Fault };

    int32_t readAll() {
        for (;;) {
            const char* word;
            size_t length;
            const Word got = nextWord(&word, &length);
            if (got == Word::End) return S_OK;
            if (got == Word::Fault) return E_FAIL;
            if (length >= 2 && word[0] == '[' && word[length - 1] == ']') {
                flushRun();
                IniMgrSection& section = m_sections[std::string_view(word + 1, length - 2)];
                // A repeated header starts its section afresh.
                section.clear();
                m_sectionStart = m_pos;
                m_current = &section;
                continue;
            }
            if (m_current == nullptr) return E_FAIL;
            const std::string_view key(word, length);
            const char* equals;
            size_t equalsLength;
            if (nextWord(&equals, &equalsLength) != Word::Read || equalsLength != 1 ||
                equals[0] != '=') {
                return E_FAIL;
            }
            const char* value;
            size_t valueLength;
            if (!restOfLine(&value, &valueLength)) return E_FAIL;
            if (!takeEntry(key, value, valueLength)) return E_FAIL;
        }
    }

    // Where the section begun at m_sectionStart ends: at the next line
    // that starts with "[", or at the end of the text.  Headers are few, so
    // the search goes from "[" to "[".
    const char* sectionEnd() const {
        for (const char* from = m_sectionStart;;) {
            const void* bracket = memchr(from, '[', static_cast<size_t>(m_end - from));
            if (bracket == nullptr) return m_end;
            const char* at = static_cast<const char*>(bracket);
            if (at[-1] == '\n') return at;
            from = at + 1;
        }
    }

    // Gives a section that is full, or has no room yet, the room its bytes
    // suggest at the length its entries had so far, the one just read
    // included (and an eighth more), so that a section mostly takes its
    // room once instead of growing at every power of two.  A guess that
    // falls short only lets the vector grow as usual.  Short entries ahead
    // of long ones would make the guess far too large, so it never exceeds
    // a few times the entries read (or a small document's room).
    void makeRoomForSection() {
        IniMgrSection& section = *m_current;
        const size_t held = section.size();
        if (held != section.capacity()) return;
        const size_t read = static_cast<size_t>(m_pos - m_sectionStart);
        if (read == 0) return;
        const size_t whole = static_cast<size_t>(sectionEnd() - m_sectionStart);
        const uint64_t entries = held + 1;
        // Counted wide: a board's size_t would overflow on a large file.
        const uint64_t guess = entries * whole / read + entries / 8 + 1;
        const uint64_t most = std::max<uint64_t>(k_SmallSectionRoom, entries * k_MostGrowth);
        section.reserve(static_cast<size_t>(std::min(guess, most)));
    }

    Word nextWord(const char** word, size_t* length) {
        while (m_pos != m_end && iniMgrIsWhite(*m_pos)) ++m_pos;
        if (m_pos == m_end) return Word::End;
        const char* start = m_pos;
        while (m_pos != m_end) {
            // Most of a word's bytes lie above the space, where there is
            // neither white space nor a zero byte.
            const unsigned char c = static_cast<unsigned char>(*m_pos);
            if (c > ' ') {
                ++m_pos;
                continue;
            }
            if (iniMgrIsWhite(*m_pos)) break;
            if (c == '\0') return Word::Fault;
            ++m_pos;
        }
        *word = start;
        *length = static_cast<size_t>(m_pos - start);
        return *length > k_IniMgrMaxWord ? Word::Fault : Word::Read;
    }

    // The value: behind the spaces (0x20 only) up to the line feed, which is
    // consumed.  A line ends at CR LF as well, as the INI library reads it
    // (a file edited on a PC): carriage returns at the end of the line are
    // line ends, not part of the value.  A carriage return inside the line
    // stays.
    bool restOfLine(const char** value, size_t* length) {
        while (m_pos != m_end && *m_pos == ' ') ++m_pos;
        const char* start = m_pos;
        const size_t left = static_cast<size_t>(m_end - m_pos);
        const void* feed = memchr(m_pos, '\n', left);
        const char* stop = feed ? static_cast<const char*>(feed) : m_end;
        const char* valueEnd = stop;
        while (valueEnd != start && valueEnd[-1] == '\r') --valueEnd;
        *value = start;
        *length = static_cast<size_t>(valueEnd - start);
        if (*length > k_MaxValue || memchr(start, '\0', *length) != nullptr) return false;
        m_pos = feed ? stop + 1 : m_end;
        return true;
    }

    bool takeEntry(std::string_view key, const char* value, size_t length) {
        const bool quoted = isEnclosedInQuotes(value, length);
        if (iniMgrIsPieceKey(key.data(), key.size())) {
            // Consecutive pieces are joined whatever their names and numbers,
            // under the name of the last one.
            m_runName.assign(key.data(), key.size() - k_IniMgrPieceSuffix);
            m_haveRun = true;
            const char* text = quoted ? value + 1 : value;
            const size_t textLength = quoted ? length - 2 : length;
            if (m_runText.size() + textLength > k_MaxRun) return false;
            m_runText.append(text, textLength);
            if (quoted) m_runQuoted = true;
            return true;
        }
        flushRun();
        makeRoomForSection();
        iniMgrSetEntry(*m_current, key, value, length, quoted ? 1 : 0);
        return true;
    }

    void flushRun() {
        if (!m_haveRun) return;
        if (m_current != nullptr) {
            if (m_runQuoted) {
                const std::string text = "\"" + m_runText + "\"";
                iniMgrSetEntry(*m_current, m_runName, text.data(), text.size(), 1);
            } else {
                iniMgrSetEntry(*m_current, m_runName, m_runText.data(), m_runText.size(), 0);
            }
        }
        m_haveRun = false;
        m_runQuoted = false;
        m_runName.clear();
        m_runText.clear();
    }

    const char* m_pos;
    const char* const m_end;
    IniMgrSections& m_sections;
    // Points into m_sections, which only a header changes (moving its
    // sections), and each header points it afresh.
    IniMgrSection* m_current = nullptr;
    // Where the entries of the current section begin: behind its header.
    const char* m_sectionStart = nullptr;
    bool m_haveRun = false;
    bool m_runQuoted = false;
    std::string m_runName;
    std::string m_runText;
};

}  // namespace

int32_t iniMgrRead(const char* bytes, size_t size, IniMgrSections& sections) {
    return Reader(bytes, size, sections).run();
}
