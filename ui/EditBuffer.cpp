/// @file The edit buffer: insertion through its allocator, the line index, lines with
/// their part of the selection, and copy, cut and paste through the clipboard.
#include "ui/EditBuffer.h"

#include "core/winUtil.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The three default methods share the C heap, so a block from allocate may go to reallocate or
// release. An override has to keep them paired in the same way.
void* EditAllocator::allocate(size_t size)
{
    return std::malloc(size);
}

void EditAllocator::release(void* block)
{
    std::free(block);
}

void* EditAllocator::reallocate(void* block, size_t size)
{
    return std::realloc(block, size);
}

EditAllocator& defaultEditAllocator()
{
    static EditAllocator allocator;
    return allocator;
}

EditBuffer::EditBuffer(EditAllocator* allocator) : allocator_(allocator ? allocator : &defaultEditAllocator())
{
    text_ = static_cast<char*>(allocator_->allocate(EDIT_TEXT_START));
    // When the block is refused, text_ points at the one-byte empty_ and capacity_ stays 0. The
    // text is still terminated, and insert() sees from the capacity that it must allocate before
    // writing.
    if (text_)
    {
        capacity_ = EDIT_TEXT_START;
        text_[0] = '\0';
    }
    else
        text_ = empty_;
    lineStarts_ = static_cast<int*>(allocator_->allocate(sizeof(int) * EDIT_LINES_START));
    lineCapacity_ = lineStarts_ ? EDIT_LINES_START : 0;
}

EditBuffer::~EditBuffer()
{
    // empty_ is part of this object and must not reach the allocator. lineStarts_ may be null
    // here, so release has to accept null, as std::free does.
    if (text_ != empty_)
        allocator_->release(text_);
    allocator_->release(lineStarts_);
}

void EditBuffer::setSelection(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    // Out-of-range ends are welcome: in a text of 5 characters (9, 2) becomes 2 to 5, and (-1, -1)
    // becomes a caret at 0. Callers rely on this when they step past either end.
    selStart_ = std::clamp(a, 0, length_);
    selEnd_ = std::clamp(b, 0, length_);
}

int EditBuffer::insert(const char* text)
{
    const int n = text ? int(std::strlen(text)) : 0;
    // Replacing characters 4 to 7 of a text of 10 by two new ones gives 10 - 3 + 2 = 9.
    const int newLength = length_ - (selEnd_ - selStart_) + n;
    if (newLength + 1 > capacity_)
    {
        // Rounds up to whole steps, terminator included: a new length of 2048 needs 2049 bytes and
        // gets 3072.
        const int wanted = (newLength + 1 + EDIT_TEXT_STEP - 1) / EDIT_TEXT_STEP * EDIT_TEXT_STEP;
        void* grown = text_ == empty_ ? allocator_->allocate(size_t(wanted))
                                      : allocator_->reallocate(text_, size_t(wanted));
        // No member has changed yet, so a refusal leaves text, selection and line index as they
        // were.
        if (!grown)
            return 0;
        // A first block replacing empty_ holds no text yet; it needs the terminator that the move
        // below carries along.
        if (text_ == empty_)
            static_cast<char*>(grown)[0] = '\0';
        text_ = static_cast<char*>(grown);
        capacity_ = wanted;
    }
    // The tail after the selection moves into place, with its terminator.
    std::memmove(text_ + selStart_ + n, text_ + selEnd_, size_t(length_ - selEnd_) + 1);
    if (n)
        std::memcpy(text_ + selStart_, text, size_t(n));
    length_ = newLength;
    selStart_ = selEnd_ = selStart_ + n;
    linesDirty_ = true;
    return 1;
}

void EditBuffer::clear()
{
    if (text_ != empty_)
        text_[0] = '\0';
    length_ = 0;
    selStart_ = selEnd_ = 0;
    linesDirty_ = true;
}

int EditBuffer::setText(const char* text)
{
    // Clearing first also empties the selection, so insert() starts at 0. If memory is then
    // refused, the text stays empty and the answer is 0.
    clear();
    return insert(text);
}

int EditBuffer::getText(char* destination, int size) const
{
    if (!destination || size < length_ + 1)
        return -1;
    std::memcpy(destination, text_, size_t(length_) + 1);
    return length_;
}

void EditBuffer::indexLines()
{
    if (!linesDirty_)
        return;
    int newlines = 0;
    for (int i = 0; i < length_; ++i)
        newlines += text_[i] == '\n';
    // "a\nb" needs three entries: the starts 0 and 2, and the closing 3.
    const int needed = newlines + 2; // the starts and the closing entry
    if (needed > lineCapacity_)
    {
        const int wanted = (needed + EDIT_LINES_STEP - 1) / EDIT_LINES_STEP * EDIT_LINES_STEP;
        void* grown = lineStarts_ ? allocator_->reallocate(lineStarts_, sizeof(int) * size_t(wanted))
                                  : allocator_->allocate(sizeof(int) * size_t(wanted));
        if (grown)
        {
            lineStarts_ = static_cast<int*>(grown);
            lineCapacity_ = wanted;
        }
    }
    if (lineCapacity_ < 2)
    {
        // No index could be had: the text counts as one line.
        lineCount_ = 1;
        linesDirty_ = false;
        return;
    }
    // Refused growth: the lines that fit are indexed, the last one runs to the end.
    int count = 1;
    lineStarts_[0] = 0;
    // The last entry is held back for the closing offset, so 128 entries index at most 127 lines.
    for (int i = 0; i < length_ && count < lineCapacity_ - 1; ++i)
        if (text_[i] == '\n')
            lineStarts_[count++] = i + 1;
    lineStarts_[count] = length_;
    lineCount_ = count;
    linesDirty_ = false;
}

int EditBuffer::lineCount()
{
    indexLines();
    return lineCount_;
}

int EditBuffer::lineStart(int i)
{
    indexLines();
    if (i < 0 || i >= lineCount_)
        return -1;
    return lineCapacity_ >= 2 ? lineStarts_[i] : 0;
}

int EditBuffer::lineLength(int i)
{
    indexLines();
    if (i < 0 || i >= lineCount_)
        return -1;
    if (lineCapacity_ < 2)
        return length_;
    // The closing entry makes this work for the last line too: "ab\ncd" has the entries 0, 3, 5
    // and so the lengths 3 and 2.
    return lineStarts_[i + 1] - lineStarts_[i];
}

int EditBuffer::getLine(int i, char* destination, int size, int selection[2])
{
    const int start = lineStart(i), n = lineLength(i);
    if (start < 0 || !destination || size < n + 1)
        return -1;
    std::memcpy(destination, text_ + start, size_t(n));
    destination[n] = '\0';
    if (!selection)
        return n;
    const int end = start + n;
    // The caret at the end of the text stands on the last line only; a selection that
    // ends where a line begins does not reach into it.
    const bool atTextEnd = selStart_ >= length_ && i == lineCount_ - 1;
    const bool reaches = selEnd_ > start || (selectionEmpty() && selEnd_ >= start);
    if (atTextEnd || (selStart_ < end && reaches))
    {
        selection[0] = selStart_ < start ? 0 : selStart_ - start;
        selection[1] = selEnd_ < end ? selEnd_ - start : n;
    }
    else
        selection[0] = selection[1] = -1;
    return n;
}

void EditBuffer::copy()
{
    if (selectionEmpty())
        setClipboardText(text_, length_);
    else
        setClipboardText(text_ + selStart_, selEnd_ - selStart_);
}

void EditBuffer::cut()
{
    // The whole text is selected before copying, so that copy() and the deletion work on the same
    // range.
    if (selectionEmpty())
        setSelection(0, length_);
    copy();
    insert("");
}

void EditBuffer::paste(const char* refused, int maxLength)
{
    char taken[PASTE_LIMIT + 1];
    getClipboardText(taken, PASTE_LIMIT);
    taken[PASTE_LIMIT] = '\0'; // a full clipboard copy comes unterminated
    int n = 0;
    // Filters in place: n never runs ahead of c, so no unread character is overwritten.
    for (const char* c = taken; *c; ++c)
        if (!refused || !std::strchr(refused, *c))
            taken[n++] = *c;
    taken[n] = '\0';
    if (maxLength > 0)
    {
        // The selection counts as free room because it is replaced. With maxLength 10, length 8
        // and 3 selected, 9 - 5 = 4 characters fit; a negative room is clamped to 0.
        const int room = maxLength - 1 - (length_ - (selEnd_ - selStart_));
        n = std::clamp(room, 0, n);
        taken[n] = '\0';
    }
    // When nothing is left to paste, the selection is kept instead of being deleted by an empty
    // insert.
    if (n > 0)
        insert(taken);
}
