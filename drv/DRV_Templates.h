#pragma once
// Turning templates: the options' defaults, the template standards with the
// vehicle rules of each, the word wrapping of page texts and the title block
// of a page. The slot services (GetDefaultTemplateOptions,
// GetTemplateStandardsPtr, GetTemplateTextLine, CreateTemplateTitleBlock)
// are declared in Slots.h.
#include <cstdint>
#include <string>

#include "TurningTemplates.h"

// One vehicle rule of a template standard; lengths in micrometres, the
// maximum length 0 for an open range, the kick out 0 for none.
struct TemplateStandardRule {
  int32_t Kind;
  int32_t MinimumLength;
  int32_t MaximumLength;
  int32_t ApproachLength;
  double TurnAngle;  // degrees
  int32_t OuterRadius;
  int32_t InnerRadius;
  int32_t AllowableKickOut;
};

// The rule of standard `kind` (2 to 4) for a vehicle of the overall length
// (drawing units; `scale` turns micrometres into drawing units, 0 read as 1):
// the first row of the kind whose range holds the length; null for other
// kinds or when none does.
const TemplateStandardRule* FindTemplateStandardRule(int32_t kind, double overallLength, double scale);

// The rows of the rule table, for the table check.
int32_t TemplateStandardRuleCount();

// Line `line` (from 0) of the text wrapped as GetTemplateTextLine wraps it;
// 1 when that line exists, else -1 with the last line (empty for an empty
// text) in `out`. Any length of text.
int32_t WrapTemplateText(std::u16string_view text, double height, double width, int32_t maximum, int32_t line,
                         std::u16string* out);

struct DwgEntityBlock;
struct sPoint;

// Cuts a page to the square of half side `half` round `centre`: texts of at
// most one character outside it go, every polyline is replaced by its pieces
// inside it (a point on the edge counts as outside). Only the entities the
// block holds when the pass starts are visited. 1; -1 without a block.
int32_t TrimTemplatePage(DwgEntityBlock* block, const sPoint& centre, double half);
