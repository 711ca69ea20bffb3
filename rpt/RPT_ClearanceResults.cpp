// The 3D clearance results drawn on and beside a path.
#include "rpt/RPT_ClearanceResults.h"

int32_t DrawPathClearanceResults(DoFuncData* context) {
  (void)context;
  return 1;
}

char16_t NextSectionLetter(char16_t letter) {
  if (letter == u'Z') return u'a';
  if (letter == u'z') return u'z';
  return static_cast<char16_t>(letter + 1);
}
