// Response lists: call order, changes during an invocation, stale targets, exceptions,
// copies, and an invocation that allocates nothing.

#include "engine/core/response_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using Strings = std::vector<std::string>;

/// A subscriber with two operations; each writes "<name>.<op>" into a shared list of calls,
/// then runs the action armed for it (once).
class Listener : public Handled {
public:
    // The list is borrowed, not owned, so it must outlive the listener. Tests hand one list to
    // several listeners, which makes the call order between them visible.
    Listener(Strings* calls, std::string name) : calls_(calls), name_(std::move(name)) {}

    void A() { Called("A"); }
    void B() { Called("B"); }
    void Say(const std::string& word) { calls_->push_back(name_ + " hears " + word); }
    // Only adds up lengths and builds no string, so the allocation test can subscribe it without
    // the subscriber itself allocating.
    void Hear(const std::string& word) { heard += word.size(); }
    // The call is written down before the throw, so a test can tell a call that threw from one
    // that was skipped.
    void Throw() {
        calls_->push_back(name_ + ".Throw");
        throw std::runtime_error("boom");
    }

    std::string Describe() const override { return "listener " + name_; }

    /// Runs once, at the next call of A or B.
    std::function<void()> once;
    std::size_t heard = 0;

private:
    void Called(const char* op) {
        calls_->push_back(name_ + "." + op);
        if (once) {
            // The action is taken out before it runs because it may invoke the list again and come
            // back here. Left in place, "removes a and invokes again" would recurse without end.
            auto action = std::move(once);
            // A moved-from std::function is valid but in an unspecified state, so it is emptied
            // explicitly; otherwise the next call could still find an action.
            once = nullptr;
            action();
        }
    }

    Strings* calls_;
    std::string name_;
};

/// A designer entry that calls Listener::A on its target.
ResponseList<>::EntryCall CallA() {
    return [](Handled& target) { static_cast<Listener&>(target).A(); };
}

TEST(ResponseList, CallsDesignerEntriesFirstThenSubscribersInSubscriptionOrder) {
    Strings calls;
    Listener e1(&calls, "e1"), e2(&calls, "e2"), s1(&calls, "s1"), s2(&calls, "s2");
    ResponseList<std::string> list;
    // Subscribers go in before the entries and s2 before s1, so neither the order of the Add calls
    // nor the order of declaration could produce the expected result by accident.
    list.AddListener<&Listener::Say>(&s2);
    list.AddListener<&Listener::Say>(&s1);
    list.AddEntry(&e1, "Listener.Say",
                  [](Handled& t, const std::string& word) { static_cast<Listener&>(t).Say(word); });
    list.AddEntry(&e2, "Listener.Say(fixed)", [](Handled& t, const std::string&) {
        static_cast<Listener&>(t).Say("its own argument");
    });
    list.Invoke("woof");
    EXPECT_EQ(calls, (Strings{"e1 hears woof", "e2 hears its own argument", "s2 hears woof",
                              "s1 hears woof"}));
    EXPECT_EQ(list.EntryNames(), (Strings{"Listener.Say", "Listener.Say(fixed)"}));
}

TEST(ResponseList, RemoveListenerMatchesTheObjectAndTheOperation) {
    struct Case {
        const char* remove;  // "x.A", "x.B", ... or "all"
        Strings remaining;
    };
    const Case cases[] = {
        {"x.A", {"x.B", "y.A", "x.A"}},  // the first of two equal subscriptions only
        {"x.B", {"x.A", "y.A", "x.A"}},
        {"y.B", {"x.A", "x.B", "y.A", "x.A"}},  // never subscribed: nothing changes
        {"z.A", {"x.A", "x.B", "y.A", "x.A"}},  // another object, same operation
        {"all", {"entry.A"}},                   // designer entries stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        Strings calls;
        Listener x(&calls, "x"), y(&calls, "y"), z(&calls, "z"), entry(&calls, "entry");
        ResponseList<> list;
        // The subscriptions are x.A, x.B, y.A, x.A. Removing x.A must leave x.B, y.A, x.A;
        // dropping the last match instead would leave x.A, x.B, y.A, and dropping both would leave
        // x.B, y.A.
        list.AddListener<&Listener::A>(&x);
        list.AddListener<&Listener::B>(&x);
        list.AddListener<&Listener::A>(&y);
        list.AddListener<&Listener::A>(&x);
        const std::string what = c.remove;
        if (what == "x.A") list.RemoveListener<&Listener::A>(&x);
        if (what == "x.B") list.RemoveListener<&Listener::B>(&x);
        if (what == "y.B") list.RemoveListener<&Listener::B>(&y);
        if (what == "z.A") list.RemoveListener<&Listener::A>(&z);
        if (what == "all") {
            // Added in this row only, so that in the other rows every call comes from a subscriber
            // and the count below equals the number of calls.
            list.AddEntry(&entry, "Listener.A", CallA());
            list.RemoveAllListeners();
        }
        list.Invoke();
        EXPECT_EQ(calls, c.remaining);
        EXPECT_EQ(list.ListenerCount(), what == "all" ? 0u : c.remaining.size());
    }
}

TEST(ResponseList, ChangesDuringAnInvocationFollowTheDocumentedRule) {
    struct Case {
        const char* during;  // what b does on its first call
        Strings first;       // that invocation
        Strings second;      // the next one
    };
    // A subscriber added during an invocation waits for the next one, and a removed one that has
    // not had its turn is skipped at once. Removing c and adding it back therefore counts as a new
    // subscription: c misses the first invocation and is back in the second. In the last row the
    // outer call has reached b, the nested one calls b and c, and then the outer one goes on to c:
    // a, b, b, c, c.
    const Case cases[] = {
        {"adds d", {"a.A", "b.A", "c.A"}, {"a.A", "b.A", "c.A", "d.A"}},
        {"removes c", {"a.A", "b.A"}, {"a.A", "b.A"}},
        {"removes a", {"a.A", "b.A", "c.A"}, {"b.A", "c.A"}},
        {"removes itself", {"a.A", "b.A", "c.A"}, {"a.A", "c.A"}},
        {"removes all", {"a.A", "b.A"}, {}},
        {"removes c and adds it back", {"a.A", "b.A"}, {"a.A", "b.A", "c.A"}},
        {"removes a and invokes again", {"a.A", "b.A", "b.A", "c.A", "c.A"}, {"b.A", "c.A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.during);
        Strings calls;
        Listener a(&calls, "a"), b(&calls, "b"), cc(&calls, "c"), d(&calls, "d");
        ResponseList<> list;
        list.AddListener<&Listener::A>(&a);
        list.AddListener<&Listener::A>(&b);
        list.AddListener<&Listener::A>(&cc);
        const std::string during = c.during;
        // Armed on b, the middle subscriber, so that each change happens with a already called and
        // c still to come.
        b.once = [&] {
            if (during == "adds d") list.AddListener<&Listener::A>(&d);
            if (during == "removes c") list.RemoveListener<&Listener::A>(&cc);
            if (during == "removes a") list.RemoveListener<&Listener::A>(&a);
            if (during == "removes itself") list.RemoveListener<&Listener::A>(&b);
            if (during == "removes all") list.RemoveAllListeners();
            if (during == "removes c and adds it back") {
                list.RemoveListener<&Listener::A>(&cc);
                list.AddListener<&Listener::A>(&cc);
            }
            if (during == "removes a and invokes again") {
                list.RemoveListener<&Listener::A>(&a);
                list.Invoke();
            }
        };
        list.Invoke();
        EXPECT_EQ(calls, c.first);
        calls.clear();
        list.Invoke();
        EXPECT_EQ(calls, c.second);
    }
}

TEST(ResponseList, AnEntryThatChangesTheDesignerListKeepsRunningSafely) {
    struct Case {
        bool replace;  // the entry replaces the whole list instead of adding to it
        Strings first;
        Strings second;
        const char* why;
    };
    const Case cases[] = {
        {false,
         {"first", "second"},
         {"first", "second", "added 0", "added 1", "added 2", "added 3"},
         "entries added during an invocation wait for the next one"},
        {true, {"first"}, {}, "entries no longer in the list are not called"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Strings calls;
        Listener target(&calls, "target");
        ResponseList<> list;
        bool changed = false;
        // The entry's state is small enough to live inside the std::function itself, so it
        // sits in the very storage that growing or replacing the list frees; it reads that
        // state again after the change.
        Strings* out = &calls;
        ResponseList<>* self = &list;
        bool* once = &changed;
        const bool replace = c.replace;
        list.AddEntry(&target, "first", [out, self, once, replace](Handled& t) {
            if (!*once) {
                *once = true;
                // Assigning an empty list drops both entries while the first is still running.
                // That call finishes and writes "first", "second" is not reached, and the next
                // invocation calls nothing.
                if (replace) {
                    *self = ResponseList<>();
                } else {
                    for (int i = 0; i < 4; ++i) {
                        self->AddEntry(&t, "added", [out, i](Handled&) {
                            out->push_back("added " + std::to_string(i));
                        });
                    }
                }
            }
            out->push_back("first");
        });
        list.AddEntry(&target, "second", [out](Handled&) { out->push_back("second"); });
        list.Invoke();
        EXPECT_EQ(calls, c.first);
        calls.clear();
        list.Invoke();
        EXPECT_EQ(calls, c.second);
    }
}

TEST(ResponseList, SkipsEntriesAndSubscribersWhoseTargetIsGone) {
    test::LogCapture log;
    Strings calls;
    auto gone = std::make_unique<Listener>(&calls, "gone");
    auto goneSubscriber = std::make_unique<Listener>(&calls, "gone subscriber");
    Listener kept(&calls, "kept");
    ResponseList<> list;
    list.AddEntry(gone.get(), "Listener.A", CallA());
    list.AddEntry(&kept, "Listener.A", CallA());
    // An entry may have no target at all; it is accepted here and passed over like one whose
    // target is gone.
    list.AddEntry(nullptr, "Listener.A", CallA());
    list.AddListener<&Listener::B>(goneSubscriber.get());
    list.AddListener<&Listener::B>(&kept);
    gone.reset();
    goneSubscriber.reset();
    // New objects may take the freed handle slots; the old entries must not reach them.
    Listener newcomer1(&calls, "newcomer");
    Listener newcomer2(&calls, "newcomer");
    list.Invoke();
    EXPECT_EQ(calls, (Strings{"kept.A", "kept.B"}));
    // A missing target is skipped without an error, unlike a call that throws.
    EXPECT_TRUE(log.Errors().empty());
}

TEST(ResponseList, AnExceptionIsLoggedNamingTargetAndOperationAndTheRestStillRun) {
    test::LogCapture log;
    Strings calls;
    Listener e1(&calls, "e1"), e2(&calls, "e2"), s1(&calls, "s1"), s2(&calls, "s2");
    ResponseList<> list;
    list.AddEntry(&e1, "Listener.Throw", [](Handled& t) { static_cast<Listener&>(t).Throw(); });
    list.AddEntry(&e2, "Listener.A", CallA());
    list.AddListener<&Listener::Throw>(&s1);
    list.AddListener<&Listener::A>(&s2);
    list.Invoke();
    EXPECT_EQ(calls, (Strings{"e1.Throw", "e2.A", "s1.Throw", "s2.A"}));
    // The entry is reported under the name it was added with. AddListener is given no name, so a
    // subscriber is reported only as "subscriber" along with its target's description.
    EXPECT_EQ(log.Errors(), (Strings{"Exception in response Listener.Throw of listener e1: boom",
                                     "Exception in response subscriber of listener s1: boom"}));
}

TEST(ResponseList, CopiesCarryTheDesignerEntriesOnly) {
    Strings calls;
    Listener entry(&calls, "entry"), subscriber(&calls, "subscriber"), own(&calls, "own");
    ResponseList<> original;
    original.AddEntry(&entry, "Listener.A", CallA());
    original.AddListener<&Listener::B>(&subscriber);

    ResponseList<> copy(original);
    EXPECT_EQ(copy.EntryCount(), 1u);
    EXPECT_EQ(copy.ListenerCount(), 0u);
    copy.Invoke();
    EXPECT_EQ(calls, (Strings{"entry.A"}));

    ResponseList<> assigned;
    // The target of the assignment has a subscriber of its own first, which tells replacing the
    // entries apart from replacing the whole list: own.B must survive and subscriber.B must not
    // appear.
    assigned.AddListener<&Listener::B>(&own);
    assigned = original;
    calls.clear();
    assigned.Invoke();
    EXPECT_EQ(calls, (Strings{"entry.A", "own.B"}))
        << "assignment takes the entries, not the source's subscribers";

    calls.clear();
    original.Invoke();
    EXPECT_EQ(calls, (Strings{"entry.A", "subscriber.B"})) << "the original is untouched";
}

TEST(ResponseList, AnInvocationAllocatesNothing) {
    Strings calls;
    // Listener::A writes to this list inside the counted section. Six calls fit well within 64
    // slots, so the vector has no reason to grow there, and texts as short as "s1.A" fit in the
    // string object itself on the usual libraries.
    calls.reserve(64);
    Listener e(&calls, "e"), s1(&calls, "s1"), s2(&calls, "s2"), s3(&calls, "s3");
    const std::string big(200, 'x');  // a capture too big for the std::function itself
    int hits = 0;
    ResponseList<std::string> list;
    list.AddEntry(&e, "small", [&hits](Handled&, const std::string&) { ++hits; });
    list.AddEntry(&e, "big", [big, &hits](Handled&, const std::string& word) {
        hits += big.size() == word.size() ? 1 : 0;
    });
    list.AddListener<&Listener::Hear>(&s1);
    ResponseList<> plain;
    plain.AddListener<&Listener::A>(&s1);
    plain.AddListener<&Listener::A>(&s2);
    plain.AddListener<&Listener::A>(&s3);
    plain.AddEntry(&e, "Listener.A", CallA());
    // Long enough to need the heap, so passing the argument on by copy would show up in the count.
    const std::string word(200, 'w');
    // A subscriber that removes another during the invocation: the gap is closed afterwards.
    s2.once = [&] { plain.RemoveListener<&Listener::A>(&s3); };

    list.Invoke(word);  // warm up: nothing here may allocate lazily on first use
    std::size_t allocations = 0;
    {
        test::CountAllocations count;
        for (int i = 0; i < 100; ++i) list.Invoke(word);
        // Both passes run in the counted section: in the first s2 removes s3 before its turn, in
        // the second only e, s1 and s2 are called.
        plain.Invoke();
        plain.Invoke();
        // Read inside the scope, before the expectations, which may allocate themselves.
        allocations = count.count();
    }
    EXPECT_EQ(allocations, 0u);
    // The warm-up counts too: 1 + 100 invocations of two entries give 202 hits, and s1 hears 101
    // words of 200 characters, 20200 in all.
    EXPECT_EQ(hits, 2 * 101);
    EXPECT_EQ(s1.heard, 101 * word.size());
    EXPECT_EQ(plain.ListenerCount(), 2u);
}

}  // namespace
}  // namespace engine
