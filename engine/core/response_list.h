#pragma once
// Response lists: a designer-editable list of callbacks that also takes run-time
// subscribers. Three forms are used: ResponseList<> (no argument), ResponseList<TVariable>
// and ResponseList<std::string>.
//
// Invoking calls the designer entries first, in list order, then the run-time subscribers,
// in the order they subscribed. A subscriber added during an invocation is not called in
// that invocation; one removed during it is not called after its removal. An invocation
// allocates nothing: the walk goes by index and removals leave a gap that is closed once the
// outermost invocation is over.
//
// Designer entries name a target (an object, component or data asset), an operation and
// optionally a fixed argument; the designer-data loader binds them, code may add them too.
// An entry whose target has been deleted is skipped. Run-time subscribers are an object and
// one of its operations; removal matches both.
//
// An exception escaping an entry or a subscriber is logged as an error naming the target and
// the operation, and the invocation goes on with the next one.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/log.h"

namespace engine {

class RefRemapper;

namespace detail {
void LogResponseException(const Handled* target, const std::string& operation, const char* what);
}  // namespace detail

template <class... Args>
class ResponseList {
public:
    /// A bound designer entry: called with its resolved target and the invocation's arguments
    /// (an entry with a fixed argument ignores them and passes its own).
    using EntryCall = std::function<void(Handled& target, const Args&... args)>;

    ResponseList() = default;
    /// Copies carry the designer entries only (an instantiated copy starts unsubscribed).
    ResponseList(const ResponseList& other) : entries_(other.entries_) {}
    ResponseList& operator=(const ResponseList& other) {
        entries_ = other.entries_;
        return *this;
    }

    /// Adds a designer entry at the end of the designer list. `operation` names it for logs
    /// and tools, e.g. "GameManager.WinListener".
    void AddEntry(Handled* target, std::string operation, EntryCall call) {
        entries_.push_back(
            {target ? target->Id() : HandleId{},
             std::make_shared<const EntryBody>(EntryBody{std::move(operation), std::move(call)})});
    }

    /// Subscribes `object`'s operation `Method` (a member function taking Args...). Virtual
    /// operations dispatch to the override.
    template <auto Method, class C>
    void AddListener(C* object) {
        subscribers_.push_back({object->Id(), &Thunk<Method, C>});
    }

    /// Removes the first subscription of `object`'s `Method`, if there is one.
    template <auto Method, class C>
    void RemoveListener(C* object) {
        const HandleId id = object->Id();
        for (Subscriber& s : subscribers_) {
            if (s.call && s.object == id && s.call == &Thunk<Method, C>) {
                Drop(s);
                return;
            }
        }
    }

    /// Removes every run-time subscriber; designer entries stay.
    void RemoveAllListeners() {
        // Mark them all first: a Drop outside an invocation compacts the vector at once.
        bool any = false;
        for (Subscriber& s : subscribers_) {
            any = any || s.call;
            s.call = nullptr;
        }
        if (!any) return;
        if (depth_ > 0) {
            gaps_ = true;
        } else {
            Compact();
        }
    }

    /// Drops every designer entry and every run-time subscriber, as if the list were new.
    /// During an invocation nothing more is called and the entries go when it ends.
    void Clear() {
        RemoveAllListeners();
        if (depth_ > 0) {
            clearEntries_ = true;
        } else {
            entries_.clear();
        }
    }

    void Invoke(const Args&... args) {
        ++depth_;
        const std::size_t entryCount = entries_.size();
        for (std::size_t i = 0; i < entryCount && i < entries_.size() && !clearEntries_; ++i) {
            Handled* target = detail::HandleTable::Resolve(entries_[i].target);
            if (!target) continue;
            // Keep the callable alive even if the entry list grows or is replaced meanwhile:
            // the entry's storage may go, the shared body stays (copying it allocates nothing).
            const std::shared_ptr<const EntryBody> entry = entries_[i].body;
            try {
                entry->call(*target, args...);
            } catch (const std::exception& e) {
                detail::LogResponseException(target, entry->operation, e.what());
            } catch (...) {
                detail::LogResponseException(target, entry->operation, "unknown exception");
            }
        }
        const std::size_t subscriberCount = subscribers_.size();
        for (std::size_t i = 0; i < subscriberCount; ++i) {
            const Subscriber s = subscribers_[i];
            if (!s.call) continue;
            Handled* object = detail::HandleTable::Resolve(s.object);
            if (!object) continue;
            try {
                s.call(object, args...);
            } catch (const std::exception& e) {
                detail::LogResponseException(object, "subscriber", e.what());
            } catch (...) {
                detail::LogResponseException(object, "subscriber", "unknown exception");
            }
        }
        if (--depth_ == 0) {
            if (gaps_) Compact();
            if (clearEntries_) {
                clearEntries_ = false;
                entries_.clear();
            }
        }
    }

    [[nodiscard]] std::size_t EntryCount() const { return entries_.size(); }
    [[nodiscard]] std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const Subscriber& s : subscribers_) n += s.call ? 1 : 0;
        return n;
    }
    /// The operation names of the designer entries, in order.
    [[nodiscard]] std::vector<std::string> EntryNames() const {
        std::vector<std::string> names;
        for (const Entry& e : entries_) names.push_back(e.body->operation);
        return names;
    }

    /// Points designer entries that target something inside an instantiated template at the
    /// copy of that thing.
    template <class Remap>
    void RemapTargets(const Remap& remap) {
        for (Entry& e : entries_) e.target = remap(e.target);
    }

private:
    using Call = void (*)(Handled*, const Args&...);

    // The operation and its callable never change once added, so copies of the list share
    // them; only the target differs between a template and its copies.
    struct EntryBody {
        std::string operation;
        EntryCall call;
    };
    struct Entry {
        HandleId target;
        std::shared_ptr<const EntryBody> body;
    };
    struct Subscriber {
        HandleId object;
        Call call;  // null once removed
    };

    template <auto Method, class C>
    static void Thunk(Handled* object, const Args&... args) {
        (static_cast<C*>(object)->*Method)(args...);
    }

    void Drop(Subscriber& s) {
        s.call = nullptr;
        if (depth_ > 0) {
            gaps_ = true;
        } else {
            Compact();
        }
    }

    void Compact() {
        gaps_ = false;
        std::size_t out = 0;
        for (std::size_t i = 0; i < subscribers_.size(); ++i) {
            if (subscribers_[i].call) subscribers_[out++] = subscribers_[i];
        }
        subscribers_.resize(out);
    }

    std::vector<Entry> entries_;
    std::vector<Subscriber> subscribers_;
    int depth_ = 0;
    bool gaps_ = false;
    bool clearEntries_ = false;
};

}  // namespace engine
