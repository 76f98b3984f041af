// The pages of a window's tabs, as a test reaches a control on one.
#pragma once

#include <QCoreApplication>
#include <QTabWidget>
#include <QWidget>

// Shows the page of a window's tabs that holds control, as the operator does before using it.
inline QWidget* Reveal(QWidget* control) {
  for (QWidget* page = control; page != nullptr; page = page->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(
            page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
        tabs != nullptr && tabs->indexOf(page) >= 0) {
      tabs->setCurrentWidget(page);
      QCoreApplication::processEvents();
    }
  return control;
}
