#include "app/LoudnessTrace.h"

#include <cstdio>
#include <string>

#include "meter/LoudnessStrip.h"

namespace ppm {

namespace {

const char* const TraceVariable = "PPM_LOUDNESS_TRACE";

}  // namespace

std::unique_ptr<LoudnessTrace> LoudnessTrace::FromEnvironment() {
  const QString path = qEnvironmentVariable(TraceVariable);
  if (path.isEmpty()) return nullptr;
  std::unique_ptr<LoudnessTrace> trace(new LoudnessTrace(path));
  if (!trace->File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
    std::fprintf(stderr, "ppm-meter: cannot write the loudness trace %s named by %s: %s\n",
                 qPrintable(path), TraceVariable, qPrintable(trace->File.errorString()));
    return nullptr;
  }
  return trace;
}

LoudnessTrace::LoudnessTrace(const QString& path) : File(path) {}

void LoudnessTrace::Write(const LoudnessStrip& strip) {
  std::string line;
  for (const LoudnessField field : LoudnessFields) {
    if (!line.empty()) line += '\t';
    line += strip.Text(field);
  }
  line += '\n';
  File.write(line.data(), static_cast<qint64>(line.size()));
  File.flush();
}

}  // namespace ppm
