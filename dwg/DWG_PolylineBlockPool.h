#pragma once
// The pool the vertex blocks of polylines below the large chunks come from
// and go back to (DWG_pline), kept between calculations; its idle chunks go
// back to the heap when a drawing closes.
class RecordPool;
RecordPool& PolylineBlockPool();
