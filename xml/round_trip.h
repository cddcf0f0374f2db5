// Whether writing a document out and reading the text again can change it.
//
// A caller that writes a tree (TXMLFile::SaveToText) only to read the text back, for instance to
// rewrite something in the text between the two, can keep the tree it has when the rewrite has
// nothing to do and the tree is of a shape that the writer and the reader carry over unchanged.
#pragma once

#include <cstddef>

class TXMLNode;

// True only when both hold:
//  - top, written as TXMLFile::SaveToText writes a document (its children, one after another),
//    reads back as a tree equal to it in everything the library shows: the top node's own name,
//    kind, attributes and value (empty, as a document node read from text has them) and, for
//    every node below, in order, its kind, name, attributes as Get and Find give them (name,
//    Value.Text and Value.QuoteChar, in order) and its value (Value.Text, Value.QuoteChar,
//    Value.Quoted);
//  - that text is at most limit code units long.
// The answer is conservative: some trees that would come back unchanged are still answered
// false (names holding white space or markup characters, values holding quotes or line breaks,
// among others; round_trip.cpp lists what is carried over). A node with a parent is no document
// and is answered false.
//
// Reads the tree and its texts once, without recursion and without writing anything, and stops
// as soon as the text is known to pass limit. Only Get, and so the transient Value.Quoted of the
// attributes it returns, is touched (as any Get does).
bool RereadsAsItself(TXMLNode& top, std::size_t limit);
