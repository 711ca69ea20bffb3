#pragma once
// Geometry the user drew with ordinary host objects, read into records of
// the internal drawing: from a block or the model space of the working
// drawing, or from a drawing file. The records go to the caller's list, a
// first and last pointer, and are freed with _impReleaseExtractedData.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Slots.h"
#include "kovex/kvdbents.h"

// The longest text a record keeps, and the longer text it is cut from.
inline constexpr size_t kExtractedTextChars = 249;
inline constexpr size_t kExtractedTextCutFrom = 250;
// What of a multi-line text is broken into lines.
inline constexpr size_t kExtractedMTextChars = 500;
// The most points between a spline's ends.
inline constexpr int32_t kExtractedSplinePoints = 500;

// One host entity into records (`oneMmInDU`: drawing units in a millimetre,
// 0 counting as one unit); what cannot be converted counts in `missed`. 1.
int32_t ExtractDataFromEntity(const KvDbEntity* entity, int32_t* missed, void** first, void** last,
                              double oneMmInDU);
// The blank nearest `ideal`, the right one of two at equal distance; the
// start (0) when there is none.
size_t FindClosestSpace(const std::u16string& text, size_t ideal);
// The lines a multi-line text of the heights is broken into: one per 1.4
// text heights, 1 for a text height that is no positive number, never more
// than its blanks plus one.
int32_t MTextLineCount(const std::u16string& contents, double textHeight, double actualHeight);
// The text record's text of a multi-line text of that many lines: 249
// characters of a longer text; broken into lines from its first 500.
std::u16string MTextRecordText(const std::u16string& contents, int32_t lines);
// A multi-line text's contents broken into `lines` lines at the blanks
// nearest equal shares, each break a CR LF.
std::u16string BreakIntoLines(std::u16string text, int32_t lines);

int32_t _impExtractDataFromBlock(DrawingSettings* drawing, const char16_t* blockName, void** first, void** last,
                                 double oneMmInDU);
int32_t _impExtractDataFromDrawing(DrawingSettings* drawing, void** first, void** last, double oneMmInDU);
int32_t _impReleaseExtractedData(void** first, void** last);
// A drawing file read for extraction (a host database without a document),
// or null when it cannot be read.
void* _impOpenDrawingFileForDataExtraction(const char16_t* fileName);
int32_t _impCloseDrawingFileAfterDataExtraction(void* drawingFile);
// The model-space entities of the file, of the layer when one is named (none
// when the file has no such layer). 1.
int32_t _impExtractDataFromDrawingFile(void* drawingFile, const char16_t* layerName, int32_t* missed, void** first,
                                       void** last, double oneMmInDU);
// A layer record per layer of the file, in table order. 1.
int32_t _impExtractLayersFromDrawingFile(void* drawingFile, void** first, void** last);
// The file as a new internal drawing: its layers and, in the world view, its
// model-space entities on them; null when it cannot be read.
DwgEntityDrawing* _impReadDrawingFile(const char16_t* fileName, double oneMmInDU);
