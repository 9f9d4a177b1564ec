/// @file The help file of the data set: written pages and a page for every type.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/dataset.h"

namespace datagen {

struct TypeSpec;

/// The written pages (UTF-8) with a page "<type name>Type" for every type added before
/// the closing "</html>".
std::string helpFileText(const std::string& written, const std::vector<TypeSpec>& types);
/// Writes "help.html" from data/help/help.html and the types, in the program's code page.
void writeHelpFile(DataContext& ctx, const std::vector<TypeSpec>& types);

} // namespace datagen
