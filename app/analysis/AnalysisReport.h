#pragma once
// The analysis put into text: a table for people, one JSON object for machines, and the trace's
// CSV lines. Numbers are written with a full stop whatever the locale, as FigureText writes them
// (core/FigureText.h): the table's with "+" above zero and the dash where a figure is undefined,
// the machines' as plain numbers; levels in dB (dBFS for the sample peak, dBTP for the true peak,
// dB relative to mark 4 for the readings).

#include <string>

#include "app/analysis/FileAnalysis.h"
#include "core/Face.h"
#include "core/Faces.h"

namespace ppm {

// A few lines: the file, the choices, then one row per dial; for a file of more than two channels
// (or a pair chosen for the dials) the dials' pair, the layout and a row per channel (its peaks,
// its weight in the loudness, where its true peak lies); then the file's loudness, a line per
// figure; then, for a file that is not silent, where things happen (the highest true peak, the
// loudest momentary and short-term windows' ends, each dial's overs); then for a file of two
// channels or more the correlation of the dials' pair, a line per figure; one decimal (three for
// the seconds), an en dash for a silent dial's levels, for a loudness figure left undefined and for
// the correlation of a file that never had one.
std::string TableReport(const AnalysisSettings& settings, const AnalysisResult& result);
// The table's lines that say how the file was metered: the meter (other than the BBC's), its
// ballistics (meteredCopy: on a 48 kHz copy), the alignment level and what the lamps look at.
std::string ChoicesTable(const AnalysisSettings& settings, bool meteredCopy);

// {"file", "rate", "frames", "ballistics", "calibration_db", "lamps", "dials": [{"name",
// "sample_peak_dbfs", "true_peak_dbtp", "ppm_max_db", "ppm_max_mark", "overs", "overs_s": [the
// first ten overs' times]}, ...], "times": {"true_peak_s", "momentary_max_s", "short_term_max_s"},
// "loudness": {"integrated_lufs", "range_lu", "momentary_max_lufs", "short_term_max_lufs",
// "true_peak_dbtp"}, "correlation": {"lowest", "share_below_0", "share_below_minus_0_5",
// "longest_below_0_start_s", "longest_below_0_s"}} on one line, with null for a level of silence,
// for a loudness figure left undefined and for a correlation figure of a file that never had one
// (silent, or mono), and for the start of a longest stretch below 0 that the file does not have.
// For a file of more than two channels, or a pair chosen for the dials, the object goes on with
// "channels", "layout", "layout_from_file", "dial_channels": [two names], "loudness_channels":
// [the names the loudness counts], "channel_levels": [{"name", "weight", "sample_peak_dbfs",
// "true_peak_dbtp", "true_peak_s"}, ...]. file is in UTF-8.
std::string JsonReport(const AnalysisSettings& settings, const AnalysisResult& result);

// Whether the reports name the file's channels (the channels block, and the JSON's "channels",
// "layout" and what each figure covers): for a file of more than two channels, and for a pair
// chosen for the dials.
bool ReportNamesChannels(const AnalysisSettings& settings, const AnalysisResult& result);

// The trace's first line, naming the columns.
std::string TraceHeader();
// One row: time_s,reading_a_db,reading_b_db,lamp_a,lamp_b,momentary_lufs,short_term_lufs,face_a,
// face_b,correlation; readings in dB relative to the alignment mark at calibrationDb, -inf for
// silence; lamps 1 lit, 0 dark; the loudness windows empty where undefined; each reading on the
// face's own scale (the BBC's mark number, the scale's dB, VU), empty for silence; the
// correlation empty where undefined.
std::string TraceLine(const TraceRow& row, double calibrationDb, const Face& face = BbcFace());

}  // namespace ppm
