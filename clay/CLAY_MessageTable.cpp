// The US-English message texts, sorted by id.
#include "clay/CLAY_Messages.h"

namespace {

// New rows must keep ascending ids, because FindCoreString tries a binary search before it scans
// row by row. GetQZCoreString falls back on these rows when the current language lacks an id.
// FormatCoreString turns "%%" into "%" and puts the caller's text in place of %1.
const CoreStringRow kUsEnglish[] = {
    {10001, u"%%"},
    {10005, u"Load Aborted:-CLAY.DLL is out of date."},
    {10010, u"Load Aborted:- Global data block size mismatch in RPT"},
    {10011, u"Load Aborted:- RPT.DLL is out of date."},
    {10017, u"Load Aborted:- Global data block size mismatch in DRV"},
    {10018, u"Load Aborted:- DRV.DLL is out of date."},
    {10022, u"Load Aborted:- Global data block size mismatch in DB"},
    {10023, u"Load Aborted:- DB.DLL is out of date."},
    {10040, u"English (British)"},
    {10041, u"French"},
    {10042, u"German"},
    {10043, u"Spanish"},
    {10044, u"(Auto Detect) Currently %1"},
    {10244, u"Load Aborted:-PRK.DLL is out of date."},
    {10245, u"Load Aborted:- Global data block size mismatch in PRK"},
    {10346, u"English (American)"},
    {10424, u"Pathora Parking Row"},
    {10529, u"Pathora Path"},
    {10778, u"Load Aborted:- JTN.DLL is out of date."},
    {10779, u"Load Aborted:- Global data block size mismatch in JTN"},
    {10780, u"Pathora Roundabout"},
    {10781, u"Pathora Boarding Bridge"},
    {10885, u"Load Aborted:-PBB.DLL is out of date."},
    {10886, u"Load Aborted:- Global data block size mismatch in PBB"},
    {11247, u"Pathora is out of memory."},
};

}  // namespace

// The rows are static, so tables may keep this pointer for the life of the process.
const CoreStringRow* UsEnglishMessageRows() { return kUsEnglish; }
// Taken from the array itself, so an added row is counted without another change.
int32_t UsEnglishMessageRowCount() { return static_cast<int32_t>(sizeof kUsEnglish / sizeof kUsEnglish[0]); }
