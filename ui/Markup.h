/// @file The pieces styled text is built from: elements (text runs and pictures of a
/// type's frames) laid out left to right in a line on one baseline.
#pragma once

#include "display/TextContext.h"

#include <memory>
#include <string>
#include <vector>

/// One piece of a line. The base measures nothing and draws nothing.
class MarkupElement
{
public:
    virtual ~MarkupElement() = default;
    /// Height and ascent (the part above the line's baseline).
    virtual void metrics(int& height, int& ascent) const;
    virtual void extent(int& width, int& height) const;
    /// Draws with the top of the element at y. A context, when given, replaces the
    /// element's own but for a text's font.
    virtual void draw(int x, int y, const TextContext* context) const;
    /// A copy with the same content and link; null for an element that cannot be copied.
    virtual std::unique_ptr<MarkupElement> clone() const;
    virtual bool isText() const { return false; }

    /// 0 or below: no link.
    int link = -1;
};

/// A run of text in one context.
class TextRun : public MarkupElement
{
public:
    TextRun(const char* text, int length, const TextContext& context, int link);

    void metrics(int& height, int& ascent) const override;
    void extent(int& width, int& height) const override;
    void draw(int x, int y, const TextContext* context) const override;
    std::unique_ptr<MarkupElement> clone() const override;
    bool isText() const override { return true; }

    std::string text;
    TextContext context;
};

/// A frame of a type's shapes. An element of a type outside the table, without
/// shapes or with a frame out of range measures 0 and draws nothing.
class PictureElement : public MarkupElement
{
public:
    PictureElement(int typeNum, int frame, int link);

    void metrics(int& height, int& ascent) const override;
    void extent(int& width, int& height) const override;
    void draw(int x, int y, const TextContext* context) const override;
    /// The same picture: type, frame, link, scale and shade.
    std::unique_ptr<MarkupElement> clone() const override;

    /// Shrinks the picture to fit maxW x maxH, keeping its proportions; never enlarges.
    void fitInto(int maxW, int maxH);
    /// Draws it through the shade table.
    void setShaded(bool on) { shaded = on; }

    int typeNum = 0;
    int frame = 0;
    float scale = 1.0f;
    bool shaded = false;

private:
    bool valid = false;
    int width = 0, height = 0;
    int offsetX = 0, offsetY = 0; ///< the frame's hot spot less the type's hot foot
};

/// A line: elements in drawing order, owned.
using MarkupLine = std::vector<std::unique_ptr<MarkupElement>>;

/// Draws the line with its top at y, every element on the line's baseline; answers the
/// largest ascent.
int drawMarkupLine(const MarkupLine& line, int x, int y, const TextContext* context = nullptr);
/// The width is the sum of widths; the height the largest of (height + line ascent -
/// ascent).
void measureMarkupLine(const MarkupLine& line, int& width, int& height);
/// The largest ascent of the line's elements.
int markupLineAscent(const MarkupLine& line);
void clearMarkupLine(MarkupLine& line);
void appendMarkupElement(MarkupLine& line, std::unique_ptr<MarkupElement> element);
/// Moves every element of from to the end of to.
void appendMarkupLine(MarkupLine& to, MarkupLine& from);
