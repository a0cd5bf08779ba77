/*
 * Writes vectors, quaternions, matrices and number lists to the console as titled text blocks.
 * Each printer sends a heading that holds the title, then its numbers, through
 * text::console::print, and keeps nothing between calls. printF33 and printF44 share one row
 * helper, while the two scalar list prints end with a line on the narrow stream. The raw pointers
 * carry no length, so the caller must supply as many elements as the shape needs.
 */
#include <ostream>

#include "diagnostics/diagnostics.h"
#include "text/console.h"

namespace kovra::diagnostics {
namespace {

// `rows` rows of `columns` floats, each float as " %f  ," and each row closed by "\n".
void printCommaRows(const float* matrix, int rows, int columns) {
  for (int i = 0; i < rows; ++i) {
    // Rows lie back to back in the flat array: with 4 columns, row 1, column 2 reads element 1 * 4
    // + 2 = 6.
    for (int j = 0; j < columns; ++j) text::console::print(" %f  ,", matrix[i * columns + j]);
    text::console::print("\n");
  }
}

// The closing line of the Vi and Vf prints, on the narrow console stream.
void printVectorClosing() { text::console::narrow() << text::console::gbk("--------------------") << std::endl; }

}  // namespace

void printF3(const char* title, const float* values) {
  text::console::print("----f3--%s＝----------------------\n", title);
  for (int i = 0; i < 3; ++i) text::console::print("%f  ", values[i]);
  text::console::print("\n");
}

void printD3(const char* title, const double* values) {
  text::console::print("----d3--%s＝----------------------\n", title);
  for (int i = 0; i < 3; ++i) text::console::print("%f  ", values[i]);
  text::console::print("\n");
}

void printF33(const char* title, const float* matrix) {
  text::console::print("----f33--%s＝----------------------\n", title);
  printCommaRows(matrix, 3, 3);
}

void printMatrix3x3(const char* title, const float* matrix) {
  text::console::print("----Matrix3X3 %s＝------------------------\n", title);
  // Takes nine contiguous floats like printF33, but without commas; i = 2 prints elements 6, 7 and
  // 8.
  for (int i = 0; i < 3; ++i) text::console::print("%f   %f   %f  \n", matrix[3 * i], matrix[3 * i + 1], matrix[3 * i + 2]);
}

void printF44(const char* title, const float* matrix) {
  text::console::print("----f44 %s＝------------------------\n", title);
  printCommaRows(matrix, 4, 4);
}

void printV(const char* title, const v& value) {
  text::console::print("----V %s＝ ------------------------\n  %f  %f   %f \n", title, value.x, value.y, value.z);
}

void printQ(const char* title, const q& value) {
  text::console::print("----Q%s＝ ------------------------\n%f  %f   %f  %f \n", title, value.w, value.x, value.y, value.z);
}

void printM3(const char* title, const m3& value) {
  const auto& e = value.e;
  // Row 0 goes out in the same call as the heading, so the loop below starts at 1.
  text::console::print("----m3 %s= ------------------------\n %f  %f   %f \n", title, e[0][0], e[0][1], e[0][2]);
  for (int i = 1; i < 3; ++i) text::console::print("%f  %f   %f \n", e[i][0], e[i][1], e[i][2]);
}

void printM(const char* title, const m& value) {
  text::console::print("----%s＝------------------------\n", title);
  for (const auto& row : value.e) text::console::print("%f   %f   %f    %f \n", row[0], row[1], row[2], row[3]);
}

void printVi(const char* title, const Vi& values) {
  text::console::print("----vector %s＝ ------------------------\n ", title);
  // Elements follow one another on a single line, and the closing dashes end it; an empty list
  // gives just the heading and the dashes.
  for (int element : values) text::console::print("Vi=   %d  ", element);
  printVectorClosing();
}

void printVf(const char* title, const Vf& values) {
  text::console::print("----vector %s＝ ------------------------\n ", title);
  // Floats carry the same "Vi=" label as the integer list, so only the number format tells the
  // outputs apart.
  for (float element : values) text::console::print("Vi=   %f   ", element);
  printVectorClosing();
}

void printVv(const char* title, const Vv& values) {
  text::console::print("----Vv %s＝ ------------------------\n", title);
  // Each element ends its own line, so no closing line is needed, and an empty list prints the
  // heading alone.
  for (const v& element : values) text::console::print("    Vv =  %f   %f   %f   \n", element.x, element.y, element.z);
}

}  // namespace kovra::diagnostics
