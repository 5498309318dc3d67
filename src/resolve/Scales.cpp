/*
 * Dispatches on an axis' scale kind: linear, log or time. scaleKindOf and isLogScale read the kind
 * from the axis text; checkScaleSettings rejects settings that do not fit that kind before any
 * data is read; the two domain functions pass the data extent, or the derived extent of values
 * such as histogram counts, to the matching scale's domain builder. insideScale decides whether a
 * value lies within a finished domain. Every failure goes through failResolve, so messages share
 * the "resolvePlotIR: " prefix and end with the spec path.
 */
#include "resolve/Scales.h"

#include "resolve/DecimalPowers.h"
#include "resolve/ResolveError.h"
#include "spec/TextNormalize.h"
#include "template/MessageText.h"

namespace Tarquell {

ScaleKind scaleKindOf(const AxisSpec& axis, std::string_view axisPath) {
  // Trimmed and lower-cased, so " LOG " is accepted; failResolve never returns, so the function
  // needs no return after it.
  const std::string scale = trimLower(axis.scale);
  if (scale == "linear") return ScaleKind::linear;
  if (scale == "log") return ScaleKind::log;
  if (scale == "time") return ScaleKind::time;
  failResolve("unsupported axis scale '" + axis.scale + "' at '" + std::string(axisPath) + ".scale'");
}

// Compares the text directly, so it never throws, even for an unknown scale text.
bool isLogScale(const AxisSpec& axis) { return trimLower(axis.scale) == "log"; }

void checkScaleSettings(ScaleKind kind, const AxisSpec& axis, const std::string& axisPath) {
  // Log axes first have their ends checked; time axes then return, since only they accept texts
  // for their ends and tick values.
  if (kind == ScaleKind::log) checkLogEnds(axis, axisPath);
  if (kind == ScaleKind::time) return;
  // Dates and times written as text mean nothing on a number axis.
  if (axis.minText) failResolve("axis min " + quotedForMessage(*axis.minText) + " needs a time axis at '" + axisPath + ".min'");
  if (axis.maxText) failResolve("axis max " + quotedForMessage(*axis.maxText) + " needs a time axis at '" + axisPath + ".max'");
  if (!axis.tickValueTexts.empty()) {
    failResolve("tick value " + quotedForMessage(axis.tickValueTexts.front()) + " needs a time axis at '" + axisPath +
                ".tickValues'");
  }
}

AxisDomain scaleDataDomain(ScaleKind kind, const AxisSpec& axis, const DataExtent& extent, const std::string& axisPath) {
  switch (kind) {
    case ScaleKind::log: return logDataDomain(axis, extent, axisPath);
    case ScaleKind::time: return timeDataDomain(axis, extent, axisPath);
    // Linear and any other kind not listed use the linear domain.
    default: return linearDataDomain(axis, extent, axisPath);
  }
}

AxisDomain scaleDerivedDomain(ScaleKind kind, const AxisSpec& axis, const DerivedExtent& extent,
                              const std::string& axisPath) {
  // There is no time branch: derived values on a time axis get a linear domain.
  switch (kind) {
    case ScaleKind::log: return logDerivedDomain(axis, extent, axisPath);
    default: return linearDerivedDomain(axis, extent, axisPath);
  }
}

bool insideScale(double v, const AxisDomain& d) {
  // Log domains compare in log10 space against logMin and logMax; zero, negative and NaN values
  // are never inside.
  if (d.kind == ScaleKind::log) {
    if (!(v > 0.0)) return false;
    const double l = log10Exact(v);
    return l >= d.logMin && l <= d.logMax;
  }
  // Both ends are inclusive; a NaN fails both comparisons and is reported as outside.
  return v >= d.min && v <= d.max;
}

}  // namespace Tarquell
