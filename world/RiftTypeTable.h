/// @file Building the type table: the steps of initTypes, open for tests and tools.
#pragma once

#include "world/RiftType.h"
#include "world/typeParser.h"

/// Every record constructed afresh: defaults, built-in, process and world type names.
void resetTypeTable();

/// Reads the type files of a source as one token stream into records 70..170 (each
/// definition goes to the record before the file of the token that follows it), then
/// runs the finishing step on every record. Answers the parser's result (0, or 2
/// after a parser stack overflow).
int loadTypeFiles(TypeFileSource& source);

/// The derived values of one record (genus, flags, carrier kinds, cost, mana,
/// orientation tables and the rest).
void finishTypeRecord(RiftType& record);

/// Copies the registered factories into the records.
void registerTypeFactories();

/// The two gun range limits over all records.
void computeRangeLimits();

/// The type files "d\<name>.type" of the world types, through the file layer.
class DataTypeFileSource : public TypeFileSource
{
public:
    int fileCount() const override { return NUM_OBJECT_TYPES; }
    const char* fileName(int index) const override { return getObjectTypeName(index); }
    bool load(int index, std::string& text) override;
};
