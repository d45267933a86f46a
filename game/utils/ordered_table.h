#pragma once
// A table that keeps its entries in insertion order and finds them by key: the cell table and the
// settings table of a board are walked in the order the level lists its cells, and looked up by
// coordinate.
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kestrel {

template <class K, class V, class Hash = std::hash<K>>
class OrderedTable {
public:
    using Entry = std::pair<K, V>;

    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }

    // Adds the entry unless the key is present; returns whether it was added.
    bool TryAdd(const K& key, V value) {
        if (index_.count(key)) return false;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return true;
    }
    // Sets the value under `key`, appending the key when it is new.
    void Set(const K& key, V value) {
        if (V* v = Find(key))
            *v = std::move(value);
        else
            TryAdd(key, std::move(value));
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<K, size_t, Hash> index_;
};

}  // namespace Kestrel
