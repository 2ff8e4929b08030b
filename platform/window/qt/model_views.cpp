/*
 * Adapts the steps' TextGrid and ListModel to Qt item views without copying their texts: the
 * models read through on each data call and remember only the revision, row and column counts, or
 * entry count they last announced, so a view learns of changes only when Refresh is called.
 * GridView turns the grid's fixed row and column into its headers, sizes columns from set twips or
 * from measured text, puts the corner text in a label over the headers' meeting point, and shows
 * cut texts in tool tips. ListBoxView appends new entries, mirrors the list's selection with
 * signals blocked, and reports each operator choice once through choose_.
 */
#include "platform/window/qt/model_views.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "platform/window/qt/widget_host.h"

namespace meridax {
namespace {

// The length is passed, so the bytes are converted as UTF-8 whole, embedded zero bytes included.
QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The revision and counts are taken here; later grid changes stay hidden from views until Refresh.
TextGridModel::TextGridModel(const TextGrid& grid, QObject* parent)
    : QAbstractTableModel(parent),
      grid_(grid),
      revision_(grid.revision()),
      rows_(grid.Rows()),
      cols_(grid.Cols()) {}

int TextGridModel::rowCount(const QModelIndex& parent) const {
  // The fixed row is the horizontal header, so a grid of 5 Rows() gives 4 model rows and a grid of
  // 1 row gives none; only the top level has rows.
  return parent.isValid() ? 0 : rows_ - 1;
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_ - 1;
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return Utf8(grid_.TextMatrix(index.row() + 1, index.column() + 1));
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0) return {};
  if (orientation == Qt::Horizontal) {
    // With cols_ 4, sections 0 to 2 read grid columns 1 to 3 and section 3 gets no header text.
    return section + 1 < cols_ ? Utf8(grid_.TextMatrix(0, section + 1)) : QVariant();
  }
  return section + 1 < rows_ ? Utf8(grid_.TextMatrix(section + 1, 0)) : QVariant();
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TextGridModel::Refresh() {
  // Only a different revision counts as a change; the counts are reread with it under a full
  // reset, as rows and columns may both differ.
  if (grid_.revision() == revision_) return false;
  beginResetModel();
  revision_ = grid_.revision();
  rows_ = grid_.Rows();
  cols_ = grid_.Cols();
  endResetModel();
  return true;
}

namespace {

// The fixed column's header, which tells how wide a row's label needs it.
class RowLabels : public QHeaderView {
 public:
  explicit RowLabels(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    // As the table view's own.
    setSectionsClickable(true);
    setHighlightSections(true);
  }
  // sectionSizeFromContents is protected in QHeaderView; this exposes the width one row's label
  // needs, margins included.
  int WidthFor(int row) const { return sectionSizeFromContents(row).width(); }
};

// The row whose text is the widest in `metrics`, -1 when all are empty. Measuring the text
// alone is cheap; the view then takes the margins into account for that one.
template <typename TextOf>
int WidestRow(int rows, const QFontMetrics& metrics, TextOf&& textOf) {
  // The comparison is strict, so on equal widths the earlier row stays the widest.
  int widest = -1, widestWidth = 0;
  for (int r = 0; r < rows; ++r) {
    const std::string& text = textOf(r);
    if (text.empty()) continue;
    const int width = metrics.horizontalAdvance(Utf8(text));
    if (width > widestWidth) {
      widest = r;
      widestWidth = width;
    }
  }
  return widest;
}

void ShowWhole(const QHelpEvent* help, const QString& text, QWidget* over, const QRect& place) {
  QToolTip::showText(help->globalPos(), text, over, place);
}

}  // namespace

GridView::GridView(const TextGrid& grid, QWidget* parent, ColumnWidths widths)
    : QTableView(parent),
      model_(new TextGridModel(grid, this)),
      corner_(new QLabel(this)),
      widths_(widths) {
  setVerticalHeader(new RowLabels(this));
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setCornerButtonEnabled(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->viewport()->installEventFilter(this);
  verticalHeader()->viewport()->installEventFilter(this);
  corner_->setObjectName("Corner");
  corner_->setAutoFillBackground(true);
  corner_->setBackgroundRole(QPalette::Button);
  Refresh();
  ApplyWidths();
}

void GridView::ApplyWidths() {
  // Set widths: column 0 becomes the vertical header's width and grid column c becomes section c -
  // 1.
  if (widths_ == ColumnWidths::kFitText) {
    FitWidths();
  } else {
    const TextGrid& grid = model_->grid();
    verticalHeader()->setFixedWidth(TwipsToPixels(grid.ColWidth(0)));
    for (int c = 1; c < grid.Cols(); ++c) {
      horizontalHeader()->resizeSection(c - 1, TwipsToPixels(grid.ColWidth(c)));
    }
  }
  // The cells start where the fixed column now ends.
  updateGeometries();
}

void GridView::FitWidths() {
  const TextGrid& grid = model_->grid();
  const int rows = grid.Rows() - 1;
  const int gridLine = showGrid() ? 1 : 0;
  // A column without any text yet keeps its set width: the grid a window opens with looks as
  // it is laid out.
  for (int c = 1; c < grid.Cols(); ++c) {
    const int widest = WidestRow(rows, fontMetrics(), [&](int r) -> const std::string& {
      return grid.TextMatrix(r + 1, c);
    });
    int width = TwipsToPixels(grid.ColWidth(c));
    // A column with an empty header and no cell text keeps its twips width; with header text only
    // it takes the header's size hint, and with cell text the larger of that and the widest cell's
    // hint plus one pixel for the grid line.
    if (widest >= 0 || !grid.TextMatrix(0, c).empty()) {
      width = horizontalHeader()->sectionSizeHint(c - 1);
      if (widest >= 0) {
        width = std::max(width, sizeHintForIndex(model_->index(widest, c - 1)).width() + gridLine);
      }
    }
    horizontalHeader()->resizeSection(c - 1, width);
  }
  // The cast holds because the constructor installed a RowLabels as the vertical header.
  const auto* labels = static_cast<const RowLabels*>(verticalHeader());
  const int widest = WidestRow(rows, labels->fontMetrics(), [&](int r) -> const std::string& {
    return grid.TextMatrix(r + 1, 0);
  });
  int width = TwipsToPixels(grid.ColWidth(0));
  if (widest >= 0 || !grid.TextMatrix(0, 0).empty()) {
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, labels);
    // The corner label sits above the fixed column, so its text counts as that column's header
    // text; Refresh sets it before the widths are applied.
    width = corner_->sizeHint().width() + 2 * margin;
    if (widest >= 0) width = std::max(width, labels->WidthFor(widest));
  }
  verticalHeader()->setFixedWidth(width);
}

void GridView::Refresh() {
  // The corner's text first: a fitted fixed column is as wide as it needs.
  corner_->setText(Utf8(model_->grid().TextMatrix(0, 0)));
  // Widths are reapplied only when the revision changed, so a column the operator resized keeps
  // its width while the grid is unchanged.
  if (model_->Refresh()) ApplyWidths();
}

void GridView::updateGeometries() {
  QTableView::updateGeometries();
  // Placed after the base class lays out the headers, so the label follows their current width and
  // height.
  corner_->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width(),
                       horizontalHeader()->height());
}

bool GridView::viewportEvent(QEvent* event) {
  // Every tool tip event is taken here, so the base class shows none; a cell's tip appears only
  // when its size hint is wider than its visible rectangle, else any shown tip is hidden.
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QRect place = visualRect(index);
  if (index.isValid() && sizeHintForIndex(index).width() > place.width()) {
    ShowWhole(help, model_->data(index, Qt::DisplayRole).toString(), viewport(), place);
  } else {
    QToolTip::hideText();
  }
  return true;
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::eventFilter(watched, event);
  const auto* help = static_cast<QHelpEvent*>(event);
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    if (watched != header->viewport()) continue;
    const int section = header->logicalIndexAt(help->pos());
    // No section under the pointer, or a section wide enough, ends the loop and falls to hiding
    // the tip.
    if (section < 0) break;
    const bool across = header->orientation() == Qt::Horizontal;
    const int needed = across ? header->sectionSizeHint(section)
                              : static_cast<const RowLabels*>(header)->WidthFor(section);
    const int has = across ? header->sectionSize(section) : header->width();
    if (needed <= has) break;
    const QRect place =
        across
            ? QRect(header->sectionViewportPosition(section), 0, has, header->height())
            : QRect(0, header->sectionViewportPosition(section), has, header->sectionSize(section));
    ShowWhole(help, model_->headerData(section, header->orientation(), Qt::DisplayRole).toString(),
              header->viewport(), place);
    return true;
  }
  QToolTip::hideText();
  return true;
}

ListBoxModel::ListBoxModel(const ListModel& list, QObject* parent)
    : QAbstractListModel(parent), list_(list), shown_(static_cast<int>(list.Count())) {}

int ListBoxModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return Utf8(list_.Item(static_cast<std::size_t>(index.row())));
}

void ListBoxModel::Refresh() {
  const int count = static_cast<int>(list_.Count());
  if (count == shown_) return;
  // Growing from 3 to 5 entries inserts rows 3 and 4, so the view keeps its rows and selection
  // instead of resetting.
  beginInsertRows({}, shown_, count - 1);
  shown_ = count;
  endInsertRows();
}

ListBoxView::ListBoxView(const ListModel& list, QWidget* parent)
    : QListView(parent), list_(list), model_(new ListBoxModel(list, this)) {
  setModel(model_);
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (!current.isValid()) return;
            // Marks the choice as made by the selection move, so the click that follows the same
            // press does not choose again.
            movedByPress_ = true;
            if (choose_) choose_();
          });
  connect(this, &QListView::clicked, this, [this](const QModelIndex&) {
    // A click on the entry already current moves nothing, leaving the flag false, so the click
    // itself chooses; the exchange clears the flag for the next click either way.
    if (!std::exchange(movedByPress_, false) && choose_) choose_();
  });
}

void ListBoxView::mousePressEvent(QMouseEvent* event) {
  movedByPress_ = false;  // a keyboard move before this press chose already
  QListView::mousePressEvent(event);
}

void ListBoxView::Refresh() {
  model_->Refresh();
  // Showing the steps' selection is not a click: no signal goes out.
  const long long selected = list_.Selected();
  const QModelIndex index =
      selected < 0 ? QModelIndex() : model_->index(static_cast<int>(selected));
  // Nothing to do when the view already shows that entry as current.
  if (index == currentIndex()) return;
  // Blocking keeps the currentChanged handler from calling choose_, and also keeps the view from
  // hearing of the change, hence the repaint asked for below.
  const QSignalBlocker blocker(selectionModel());
  if (index.isValid()) {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  } else {
    selectionModel()->clear();
  }
  viewport()->update();
}

}  // namespace meridax
