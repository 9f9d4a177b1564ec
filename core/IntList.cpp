/// @file Bounded value lists and the registry of global lists.
#include "core/IntList.h"

#include "core/mxassert.h"

namespace
{

// Implements fixed-capacity lists whose first count items are valid, and a table of pointers to
// lists that can be emptied together; the table does not own them, and as the destructor does not
// unregister, a list must leave the table before it is destroyed.
IntList* registeredLists[MAX_REGISTERED_LISTS] = {};

} // namespace

// A capacity of zero or less allocates nothing, and add then refuses every value.
IntList::IntList(int32_t capacity_) : items(capacity_ > 0 ? new int32_t[capacity_]() : nullptr),
                                       capacity(capacity_ > 0 ? capacity_ : 0)
{
}

IntList::~IntList()
{
    delete[] items;
}

bool IntList::add(int32_t value)
{
    if (count >= capacity)
        return false;
    items[count++] = value;
    return true;
}

bool IntList::remove(int32_t value)
{
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == value)
        {
            // Removing 7 from 5, 7, 9 moves 9 to index 1 and leaves count at 2.
            for (int32_t j = i + 1; j < count; ++j)
                items[j - 1] = items[j];
            --count;
            return true;
        }
    return false;
}

bool IntList::contains(int32_t value) const
{
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == value)
            return true;
    return false;
}

int32_t IntList::at(int32_t i) const
{
    if (!MX_ASSERT(i >= 0 && i < count))
        return 0;
    return items[i];
}

void registerList(IntList* list)
{
    for (auto& slot : registeredLists)
        if (!slot)
        {
            slot = list;
            return;
        }
}

void unregisterList(IntList* list)
{
    for (auto& slot : registeredLists)
        if (slot == list)
            slot = nullptr;
}

int registeredListCount()
{
    int n = 0;
    for (const IntList* list : registeredLists)
        n += list != nullptr;
    return n;
}

void emptyRegisteredLists()
{
    // unregisterList leaves gaps, so an empty slot does not end the walk.
    for (IntList* list : registeredLists)
        if (list)
            list->count = 0;
}
