// The path operations that work on text alone.

#include <stdint.h>

#include <vector>

#include "foundation/exception.h"
#include "foundation/osdep/path.h"

namespace zq {
namespace vyn {
namespace osdep {
namespace path {

namespace {

constexpr uint32_t npos = WideString::npos;

template <typename C>
bool isAbsoluteText(const C* path) {
    if (path == nullptr) return false;
    // Only the first ":" counts: a:b:/x is relative.
    for (const C* p = path; *p; ++p) {
        if (*p == C(':')) return p[1] == C('/');
    }
    return path[0] == C('/');
}

template <typename S>
S joinText(const S& base, const S& tail) {
    typedef typename S::value_type C;
    if (base.empty() || isAbsoluteText(tail.c_str())) return tail;
    if (base[base.size() - 1] == C('/')) return base + tail;
    S result(base);
    result.reserve(base.size() + 1 + tail.size());
    result += C('/');
    result += tail;
    return result;
}

uint32_t leadingSlashes(const WideString& path) {
    uint32_t n = 0;
    while (n < path.size() && path[n] == u'/') ++n;
    return n;
}

}  // namespace

bool isAbsolute(const WCHAR* path) { return isAbsoluteText(path); }
bool isAbsolute(const char* path) { return isAbsoluteText(path); }

WideString join(const WideString& base, const WideString& tail) { return joinText(base, tail); }

NarrowString join(const NarrowString& base, const NarrowString& tail) {
    return joinText(base, tail);
}

WideString fileName(const WideString& path) {
    const uint32_t slash = path.rfind(u'/');
    if (slash == npos) return path;
    return path.substr(slash + 1);
}

// The leading slashes are the root and are never cut; the cut point lands
// after the last "/" beyond them (or at the end for a path ending in "/")
// and then moves back over the slashes before it, so that /a//b gives /a.
WideString parent(const WideString& path) {
    const uint32_t size = path.size();
    const uint32_t lead = leadingSlashes(path);
    if (lead == size) return path;
    uint32_t cut;
    if (path[size - 1] == u'/') {
        cut = size;
    } else {
        const uint32_t slash = path.rfind(u'/');
        cut = (slash == npos || slash < lead) ? lead : slash + 1;
    }
    while (cut > lead && path[cut - 1] == u'/') --cut;
    return path.substr(0, cut);
}

void addTrailingSlash(WideString& path) {
    if (path.empty()) VYN_RAISE(exception::InvalidArgument);
    if (path[path.size() - 1] != u'/') path += u'/';
}

// The components are the texts between the slashes of the path with a "/"
// appended (component 0 is the text before the first "/": empty for /a,
// "host:" for host:/a).  They are walked from the last to the first with a
// count of pending ".." steps; a component that a ".." consumes is dropped,
// and consuming component 0 climbs above the root.  Empty components (of
// doubled slashes) count as components, so they stay where nothing consumes
// them.  The result is rebuilt from the components kept, each followed by
// "/"; parent then takes the trailing slashes off again when the path had
// none (it leaves a bare "/" alone).
WideString normalize(const WideString& path) {
    if (!isAbsolute(path)) return WideString();
    if (path.find(u'.') == npos) return path;

    const bool endsWithSlash = path[path.size() - 1] == u'/';
    WideString text(path);
    if (!endsWithSlash) text += u'/';

    struct Range {
        uint32_t start;
        uint32_t length;
    };
    std::vector<Range> kept;  // from the last component to the first
    uint32_t pendingUp = 0;
    // end is the position of the "/" that closes the component.
    uint32_t end = text.size() - 1;
    for (;;) {
        const uint32_t slash = end == 0 ? npos : text.rfind(u'/', end - 1);
        const uint32_t start = slash == npos ? 0 : slash + 1;
        const uint32_t length = end - start;
        const WCHAR* c = text.c_str() + start;
        const bool first = slash == npos;
        if (length == 3 && c[0] == u'.' && c[1] == u'.' && c[2] == u'.') return WideString();
        if (length == 2 && c[0] == u'.' && c[1] == u'.') {
            ++pendingUp;
        } else if (length == 1 && c[0] == u'.') {
            // dropped
        } else if (pendingUp == 0) {
            kept.push_back(Range{start, length});
        } else {
            --pendingUp;
            if (first) return WideString();
        }
        if (first) break;
        end = slash;
    }

    WideString result;
    uint32_t total = 0;
    for (const Range& r : kept) total += r.length + 1;
    result.reserve(total);
    for (auto r = kept.rbegin(); r != kept.rend(); ++r) {
        result.append(text.c_str() + r->start, r->length);
        result += u'/';
    }
    if (!endsWithSlash) return parent(result);
    return result;
}

}  // namespace path
}  // namespace osdep
}  // namespace vyn
}  // namespace zq
