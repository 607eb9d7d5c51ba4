/*
 * Tracks the JSON path while a file is read, turns problems into labelled diagnostics, and
 * resolves object references once the file is built. Enter objects append to and truncate one
 * shared pointer string, so they must be destroyed in the reverse order of their creation. Report
 * reads that string, and Defer copies it so that RunDeferred can put it back before the call.
 * FindObject searches from the objects given to AddRoot, which therefore have to be registered
 * before the deferred calls run.
 */
#include "engine/data/load_context.h"

#include <utility>

#include "engine/core/object.h"
#include "engine/data/content.h"

namespace engine::data {

LoadContext::LoadContext(std::string file, Reporter report, Content* content)
    : file_(std::move(file)), report_(std::move(report)), content_(content) {}

LoadContext::Enter::Enter(LoadContext& context, std::string_view member)
    : context_(context), length_(context.pointer_.size()) {
    // '~' and '/' are escaped as JSON Pointer requires, so a slash inside a name can't look like a
    // separator: "a/b~c" is appended as "/a~1b~0c".
    std::string& p = context_.pointer_;
    p += '/';
    for (const char c : member) {
        if (c == '~') {
            p += "~0";
        } else if (c == '/') {
            p += "~1";
        } else {
            p += c;
        }
    }
}

LoadContext::Enter::Enter(LoadContext& context, std::size_t index)
    : context_(context), length_(context.pointer_.size()) {
    context_.pointer_ += '/';
    context_.pointer_ += std::to_string(index);
}

LoadContext::Enter::~Enter() {
    // The length was taken before the slash was added, so this removes the whole part, escapes
    // included.
    context_.pointer_.resize(length_);
}

std::string LoadContext::Pointer() const {
    return pointer_.empty() ? "/" : pointer_;
}

void LoadContext::Report(Diagnostic::Level level, std::string_view message) {
    // Counted before the reporter is looked at, so errorCount() is right even when no reporter is
    // set.
    if (level == Diagnostic::Level::Error) ++errors_;
    if (!report_) return;
    Diagnostic d;
    d.level = level;
    const std::string label = content_ ? content_->source().Label(file_) : "content/" + file_;
    // The whole line is cleaned, not just the message, since the label and the pointer can carry
    // bad bytes too.
    d.text = ValidUtf8(label + ": " + Pointer() + ": " + std::string(message));
    report_(d);
}

void LoadContext::Error(std::string_view message) {
    Report(Diagnostic::Level::Error, message);
}

void LoadContext::Warning(std::string_view message) {
    Report(Diagnostic::Level::Warning, message);
}

bool LoadContext::Expected(std::string_view what, const nlohmann::json& got) {
    Error("expected " + std::string(what) + ", got " + DescribeJson(got));
    return false;
}

bool LoadContext::ExpectedMissing(std::string_view what) {
    Error("expected " + std::string(what) + ", got nothing");
    return false;
}

void LoadContext::Defer(std::function<void(LoadContext&)> resolve) {
    // The pointer is copied because the enclosing Enter objects will have truncated it by the time
    // the call runs.
    deferred_.push_back({pointer_, std::move(resolve)});
}

void LoadContext::AddRoot(GameObject& root) {
    hasObjects_ = true;
    roots_.push_back(&root);
}

void LoadContext::RunDeferred() {
    // By index: a deferred call may defer more.
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
        std::string saved = std::move(pointer_);
        pointer_ = std::move(deferred_[i].pointer);
        // Moved out of the vector before the call: a nested Defer may reallocate deferred_, which
        // would destroy the function while it runs.
        auto resolve = std::move(deferred_[i].resolve);
        resolve(*this);
        pointer_ = std::move(saved);
    }
    deferred_.clear();
}

GameObject* LoadContext::FindObject(std::string_view path) {
    auto fail = [&] {
        Error("no object \"" + std::string(path) + "\" in this file" +
              (hasObjects_ ? "" : " (an asset file has no objects)"));
        return nullptr;
    };
    if (path.empty()) return fail();
    GameObject* current = nullptr;
    std::size_t begin = 0;
    while (true) {
        // For "Player/BackRig" the first pass picks the root named "Player", and the second asks
        // it for the child "BackRig".
        const std::size_t end = path.find('/', begin);
        const std::string part(path.substr(
            begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        GameObject* next = nullptr;
        if (!current) {
            for (GameObject* root : roots_) {
                if (root->name() == part) {
                    next = root;
                    break;
                }
            }
        } else {
            next = current->FindChild(part);
        }
        if (!next) return fail();
        current = next;
        if (end == std::string_view::npos) return current;
        begin = end + 1;
    }
}

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0.
std::size_t Utf8Sequence(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below within
    // bounds.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3, and (3 << 6) | 0x29 gives
        // 0xE9.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        // C0 AF decodes to 0x2F, which fits in one byte, so it is refused as overlong.
        return 0;
    }
    return n;
}

constexpr std::size_t kMaxShown = 60;

std::string Cut(const std::string& text) {
    if (text.size() <= kMaxShown) return text;
    // Cut on a character boundary.
    std::size_t at = kMaxShown;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    // If a three-byte character fills bytes 59 to 61, the cut moves back from 60 to 59 and drops
    // it whole.
    return text.substr(0, at) + "...";
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8Sequence(text, i);
        if (n == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string DescribeJson(const nlohmann::json& value) {
    using nlohmann::json;
    const auto dump = [](const json& j) {
        // The default handler throws on invalid UTF-8, which would turn describing a bad value
        // into a failure of its own.
        return j.dump(-1, ' ', false, json::error_handler_t::replace);
    };
    switch (value.type()) {
        case json::value_t::string: {
            const std::string text = dump(value);
            // The closing quote is taken off before cutting and put back after the dots, so the
            // result stays quoted. A dump of 61 bytes comes back whole, as it is 60 without that
            // quote.
            return text.size() <= kMaxShown ? text : Cut(text.substr(0, text.size() - 1)) + "\"";
        }
        case json::value_t::array:
        case json::value_t::object: {
            if (value.empty()) return value.is_array() ? "[]" : "{}";
            // Only small containers without nested ones are dumped in full; if long strings still
            // push the dump past the limit, the general description below is used.
            bool flat = value.size() <= 8;
            for (const json& element : value) flat = flat && !element.is_structured();
            if (flat) {
                const std::string text = dump(value);
                if (text.size() <= kMaxShown) return text;
            }
            if (value.is_object()) return "an object";
            return "an array of " + std::to_string(value.size()) +
                   (value.size() == 1 ? " element" : " elements");
        }
        // The type nlohmann gives to a failed parse that did not throw; there is no value to dump.
        case json::value_t::discarded:
            return "nothing";
        default:
            return dump(value);
    }
}

}  // namespace engine::data
