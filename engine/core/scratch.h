#pragma once
// Scratch lists for engine code that may run inside itself (an Instantiate called from a
// creation step of another Instantiate): each use borrows a vector from a pool and gives it
// back, cleared but with its capacity, so that once the pool has warmed up a frame that
// creates and destroys objects allocates no lists of its own.
//
//   ScratchPool<GameObject*> pool;
//   {
//       Borrowed<GameObject*> objects(pool);
//       objects->push_back(&o);
//       Use(*objects);
//   }  // back in the pool

#include <utility>
#include <vector>

namespace engine {

template <class T>
class ScratchPool {
public:
    /// An empty vector, with the capacity of an earlier one when the pool has one.
    std::vector<T> Take() {
        if (free_.empty()) return {};
        std::vector<T> v = std::move(free_.back());
        free_.pop_back();
        return v;
    }
    /// Keeps `v`'s storage for the next Take.
    void Give(std::vector<T>&& v) noexcept {
        v.clear();
        try {
            free_.push_back(std::move(v));
        } catch (...) {
            // Out of memory: the storage goes instead of coming back.
        }
    }

private:
    std::vector<std::vector<T>> free_;
};

/// A vector borrowed from a pool for one scope.
template <class T>
class Borrowed {
public:
    explicit Borrowed(ScratchPool<T>& pool) : pool_(pool), list_(pool.Take()) {}
    ~Borrowed() { pool_.Give(std::move(list_)); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    std::vector<T>& operator*() { return list_; }
    std::vector<T>* operator->() { return &list_; }

private:
    ScratchPool<T>& pool_;
    std::vector<T> list_;
};

}  // namespace engine
