/*
 * Checks the text grid, addressed as (row, column), as its column count changes and when an index
 * falls out of range, and checks the list model's selection by item text.
 */
#include "platform/window/text_grid.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/window/list_model.h"

namespace meridax {
namespace {

TEST(TextGrid, ColsGrowAndShrinkKeepingCellsAndNeverBelowOne) {
  TextGrid grid(3, 2);
  grid.SetTextMatrix(2, 1, "前 1走  ");
  grid.SetCols(5);
  EXPECT_EQ(grid.TextMatrix(2, 1), "前 1走  ");  // trailing blanks kept
  EXPECT_EQ(grid.TextMatrix(2, 4), "");
  grid.SetTextMatrix(0, 4, "x");
  // Shrinking to two columns drops column 4 with its text, so growing back to five brings that
  // column back empty.
  grid.SetCols(2);
  grid.SetCols(5);
  EXPECT_EQ(grid.TextMatrix(0, 4), "");  // a dropped column comes back empty
  grid.SetCols(0);
  EXPECT_EQ(grid.Cols(), 1);
}

TEST(TextGrid, OutOfRangeFails) {
  TextGrid grid(129, 3);
  EXPECT_THROW(grid.SetTextMatrix(129, 0, "a"), std::out_of_range);
  EXPECT_THROW(grid.TextMatrix(0, 3), std::out_of_range);
  EXPECT_THROW(grid.SetColWidth(-1, 10), std::out_of_range);
  grid.SetColWidth(2, 1500);
  EXPECT_EQ(grid.ColWidth(2), 1500);
}

TEST(ListModel, AppendsSelectsFirstMatch) {
  ListModel list;
  list.AddItem("A.dat");
  list.AddItem("B.dat");
  list.AddItem("A.dat");
  // A.dat sits at 0 and at 2; the selection takes index 0, and the failed Select below keeps it.
  EXPECT_TRUE(list.Select("A.dat"));
  EXPECT_EQ(list.Selected(), 0);
  EXPECT_FALSE(list.Select("C.dat"));
  EXPECT_EQ(list.SelectedText(), "A.dat");
}

}  // namespace
}  // namespace meridax
