#pragma once
// A begins-with on a case-blind text column as a range of its index. The
// program's LIKE ignores case in every alphabet and so is a function of its own,
// which SQLite never turns into an index range as it does its built-in LIKE. The
// translator therefore writes
//   col LIKE 'prefix%'   ->   (col >= 'lo' AND col < 'hi' AND col LIKE 'prefix%')
// where, under the column's collation, [lo, hi) holds every text that begins
// with the prefix whatever its case: the range lets SQLite seek the index, the
// LIKE that stays keeps the result exactly what it was. Only for a column the
// database says is text under the case-blind collation, only where the LIKE is a
// whole operand of its own (WHERE, ON, AND, OR, NOT ...), only for a literal
// pattern whose one wildcard is a trailing "%" (ESCAPE with a literal of one
// character read as the LIKE reads it). Anything else is left as written.
// Private to the translator (SqlTranslator.cpp), apart from the bounds.

#include "platform/database/SqlLexer.h"

#include <QString>
#include <vector>

class CaseBlindColumns;

// The bounds of the texts that begin with prefix, case ignored in every
// alphabet, under the order of CompareFoldedUtf8 (the case-blind collation's):
// every such text t has low <= t and, when high is not empty, t < high (empty
// when no text is greater than all of them). False, and nothing written, for a
// prefix that cannot be so bounded: empty, or not valid text.
bool CaseBlindPrefixBounds(const QString& prefix, QString& low, QString& high);

namespace sqltr {

// Rewrites the begins-withs of the statement r (see above) through the tokens'
// pre and post texts.
void RewriteBeginsWith(std::vector<Token>& t, const Range& r, CaseBlindColumns& columns);

}  // namespace sqltr
