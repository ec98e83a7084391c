#include "settings/qt/IniLines.h"

#include <QList>
#include <QStringDecoder>

namespace ppm {
namespace {

// One logical line of the file: its bytes with their line end, and any continuation lines (a line
// that ends in an odd number of backslashes goes on in the next).
struct Line {
  QByteArray Bytes;
};

bool Continues(const QByteArray& line) {
  QByteArray text = line;
  while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
  qsizetype backslashes = 0;
  while (backslashes < text.size() && text.at(text.size() - 1 - backslashes) == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

QList<Line> LinesOf(const QByteArray& file) {
  QList<Line> lines;
  qsizetype start = 0;
  bool continued = false;
  while (start < file.size()) {
    qsizetype end = file.indexOf('\n', start);
    end = end < 0 ? file.size() : end + 1;
    const QByteArray bytes = file.mid(start, end - start);
    if (continued && !lines.isEmpty()) {
      lines.back().Bytes += bytes;
    } else {
      lines.push_back(Line{bytes});
    }
    continued = Continues(bytes);
    start = end;
  }
  return lines;
}

QByteArray Trimmed(const QByteArray& bytes) { return bytes.trimmed(); }

bool IsSectionHeader(const QByteArray& line) { return Trimmed(line).startsWith('['); }

bool IsGeneralHeader(const QByteArray& line) { return Trimmed(line) == "[General]"; }

bool IsComment(const QByteArray& line) {
  const QByteArray text = Trimmed(line);
  return text.startsWith(';') || text.startsWith('#');
}

// The name of a "name=value" line, as written; empty for any other line.
QByteArray NameOf(const QByteArray& line) {
  if (IsSectionHeader(line) || IsComment(line)) return {};
  const qsizetype equals = line.indexOf('=');
  return equals < 0 ? QByteArray() : Trimmed(line.left(equals));
}

bool SameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

QByteArray WithGeneralValue(const QByteArray& file, const QByteArray& name, const QByteArray& value) {
  const QList<Line> lines = LinesOf(file);
  const QByteArray newLine = name + '=' + value + '\n';
  QByteArray result;
  result.reserve(file.size() + newLine.size() + 12);
  bool inGeneral = true;  // the lines before any section header belong to it
  bool sawGeneral = false;
  bool written = false;
  const auto endGeneral = [&] {
    if (!written) {
      if (!result.isEmpty() && !result.endsWith('\n')) result += '\n';
      result += newLine;
      written = true;
    }
  };
  for (const Line& line : lines) {
    if (IsSectionHeader(line.Bytes)) {
      const bool general = IsGeneralHeader(line.Bytes);
      // Leaving the first part of the file for another section: the value goes where a reader
      // looks for it, unless a [General] section further down will take it.
      if (inGeneral && !general && (sawGeneral || !file.contains("[General]"))) endGeneral();
      inGeneral = general;
      sawGeneral = sawGeneral || general;
      result += line.Bytes;
      continue;
    }
    if (inGeneral && SameName(NameOf(line.Bytes), name)) {
      if (!written) {
        // The line keeps its own line end.
        result += name + '=' + value + (line.Bytes.endsWith("\r\n") ? "\r\n" : "\n");
        written = true;
      }
      continue;
    }
    result += line.Bytes;
  }
  if (!written) {
    // No part of the file was the general one yet: a file of other sections only, or none.
    if (!sawGeneral && (file.trimmed().isEmpty() || file.contains('['))) {
      if (!result.isEmpty() && !result.endsWith('\n')) result += '\n';
      if (!file.contains("[General]")) result += "[General]\n";
    }
    endGeneral();
  }
  return result;
}

bool HoldsLinesNoValueReadsFrom(const QByteArray& file) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString decoded = utf8.decode(file);
  if (utf8.hasError()) return true;
  for (const Line& line : LinesOf(file)) {
    const QByteArray text = Trimmed(line.Bytes);
    if (text.isEmpty()) continue;
    if (IsComment(text)) return true;
    if (IsSectionHeader(text)) {
      if (!text.endsWith(']')) return true;
      continue;
    }
    if (!text.contains('=')) return true;
  }
  return false;
}

}  // namespace ppm
