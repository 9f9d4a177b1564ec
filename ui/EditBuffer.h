/// @file The text of an edit field: a growable character store with a selection, an
/// index of line starts rebuilt when asked after a change, and the clipboard keys.
#pragma once

#include <cstddef>

/// Where an edit buffer gets all its memory; tests give one that can refuse.
class EditAllocator
{
public:
    virtual ~EditAllocator() = default;
    virtual void* allocate(size_t size);
    virtual void release(void* block);
    /// Null when refused; the old block is then untouched.
    virtual void* reallocate(void* block, size_t size);
};

/// The allocator of buffers given none.
EditAllocator& defaultEditAllocator();

/// Most characters one paste takes from the clipboard.
inline constexpr int PASTE_LIMIT = 255;
/// Bytes of a new buffer's text and the step it grows by; entries of the line index and
/// its step.
inline constexpr int EDIT_TEXT_START = 2048;
inline constexpr int EDIT_TEXT_STEP = 1024;
inline constexpr int EDIT_LINES_START = 128;
inline constexpr int EDIT_LINES_STEP = 128;

/// Lines end at "\n", which belongs to the line it ends: a text of n newlines has n + 1
/// lines. The text is always terminated; 0 <= selection start <= end <= length.
class EditBuffer
{
public:
    explicit EditBuffer(EditAllocator* allocator = nullptr);
    ~EditBuffer();
    EditBuffer(const EditBuffer&) = delete;
    EditBuffer& operator=(const EditBuffer&) = delete;

    /// Orders the two ends and clamps them to the text.
    void setSelection(int a, int b);
    /// Replaces the selection by text (null: nothing) and puts the caret after it;
    /// 0 when the memory for it was refused (nothing changes then), else 1.
    int insert(const char* text);
    void clear();
    int setText(const char* text);
    /// The text with its terminator, answering its length; -1 when size cannot hold it.
    int getText(char* destination, int size) const;

    int lineCount();
    /// Characters of line i with its newline; -1 for a line that does not exist.
    int lineLength(int i);
    /// Offset of line i's first character; -1 for a line that does not exist.
    int lineStart(int i);
    /// Copies line i with its newline and a terminator, answering its length (-1 for a
    /// line that does not exist or a destination too small). selection gets the part of
    /// the selection in the line in line offsets, first == second for the caret, or
    /// -1, -1 when the selection is elsewhere.
    int getLine(int i, char* destination, int size, int selection[2]);

    /// The selection, or the whole text when it is empty, onto the clipboard.
    void copy();
    /// The same, then the selection (the whole text when it was empty) is deleted.
    void cut();
    /// Up to PASTE_LIMIT characters of the clipboard less every refused one replace the
    /// selection. With maxLength > 0 the text stays shorter than maxLength characters:
    /// the paste is cut to what fits.
    void paste(const char* refused, int maxLength = 0);

    int length() const { return length_; }
    const char* text() const { return text_; }
    int selectionStart() const { return selStart_; }
    int selectionEnd() const { return selEnd_; }
    bool selectionEmpty() const { return selStart_ == selEnd_; }

private:
    void indexLines();

    EditAllocator* allocator_;
    int* lineStarts_ = nullptr; ///< line starts, then the text length
    int lineCapacity_ = 0;
    int lineCount_ = 1;
    bool linesDirty_ = true;
    int selStart_ = 0, selEnd_ = 0;
    int length_ = 0;
    int capacity_ = 0;
    char* text_ = nullptr;
    char empty_[1] = {'\0'}; ///< the text while no block could be had
};
