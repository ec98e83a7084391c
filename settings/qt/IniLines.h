#pragma once
// The settings file as the lines a person or another program wrote: a value the meter sets
// replaces its own line and nothing else, so comments, lines the meter cannot read, bytes that
// are not UTF-8 and values of other programs stay as they were, byte for byte.

#include <QByteArray>

namespace ppm {

// The file with the value of name in its [General] part (the lines before any section header, and
// a "[General]" section) set to value, already in the file's own form: the first line of that
// name, compared without regard to case, is replaced; later lines of the name are removed, as they
// would only shadow it; a name not there yet is added at the end of that part.
QByteArray WithGeneralValue(const QByteArray& file, const QByteArray& name, const QByteArray& value);

// Whether the file holds lines that a reader of values skips: comments, lines that are neither
// blank, nor a section header, nor "name=value", or bytes that are not UTF-8.
bool HoldsLinesNoValueReadsFrom(const QByteArray& file);

}  // namespace ppm
