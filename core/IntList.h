/// @file Bounded lists of 32-bit values (sids and the like), and the registry of
/// global lists that a new game empties.
#pragma once

#include <cstdint>

/// A list of at most capacity values, kept in insertion order.
struct IntList
{
    int32_t* items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    IntList() = default;
    explicit IntList(int32_t capacity);
    ~IntList();
    IntList(const IntList&) = delete;
    IntList& operator=(const IntList&) = delete;

    /// Appends value; answers false (and keeps the list) when it is full.
    bool add(int32_t value);
    /// Removes the first occurrence of value, keeping the order; answers whether found.
    bool remove(int32_t value);
    bool contains(int32_t value) const;
    /// add unless the value is there; a full list keeps the newcomer out.
    void addOnce(int32_t value)
    {
        if (!contains(value))
            add(value);
    }
    /// Removes every occurrence.
    void removeAll(int32_t value)
    {
        while (remove(value))
        {
        }
    }
    void clear() { count = 0; }
    /// Value i; an index outside 0..count-1 is reported and gives 0.
    int32_t at(int32_t i) const;
};

constexpr int MAX_REGISTERED_LISTS = 20;

/// Stores list in the first empty slot of the registry; nothing when all are taken.
void registerList(IntList* list);
/// Empties every slot that points at list.
void unregisterList(IntList* list);
/// Sets the count of every registered list to 0, keeping items and capacity.
void emptyRegisteredLists();
/// The number of slots of the registry in use.
int registeredListCount();
