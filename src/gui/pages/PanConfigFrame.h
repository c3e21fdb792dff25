#pragma once

// What the configuration forms share: the form's title and "Valider", the
// panes' background and title, their set-up and tear-down.

#include "gui/kit/Panel.h"

#include <QPoint>
#include <QString>

#include <initializer_list>

class C_RJButton;
class C_RJLabel;
class C_RJPanel;
class QCheckBox;
class QLineEdit;
class QWidget;

// A form's descriptive title is at (23, 10) in GUI text style 13.
constexpr QPoint kConfigFormTitleOffset{23, 10};

// The form's title style (GUI text style 13).
void SetConfigFormTitleStyle(C_RJPanel* form);
// A form's title style and place (its text comes with Translate) and its
// "Valider".
C_RJButton* InitConfigForm(C_RJPanel* form);
// Shuts the form's panes in order, detaches and deletes them; the pointers
// end null.
template <class... Pane>
void ShutConfigPanes(C_RJPanel* form, Pane*&... panes)
{
    (panes->Shut(), ...);
    form->RemoveChild(nullptr);
    ((delete panes, panes = nullptr), ...);
}
// Deletes the widgets; the pointers end null.
template <typename T>
void DeleteAll(std::initializer_list<T**> widgets)
{
    for (T** widget : widgets) {
        delete *widget;
        *widget = nullptr;
    }
}
// A value of the core's and of the GUI's settings stores.
QString CoreSetting(const char* key);
QString GuiSetting(const char* key);
// The form's "Valider" at (201, 408, 80 x 21).
C_RJButton* NewConfigFormButton(QWidget* form);
// A pane: added to the form, the small-panel picture, its geometry.
void PlaceConfigPane(C_RJPanel* form, C_RJPanel* pane, int x, int y, int w, int h);
// A pane's title style (GUI text style 11).
void SetConfigPaneTitleStyle(C_RJPanel* pane);
// A label in GUI text style 12 at its place.
C_RJLabel* NewConfigLabel(QWidget* parent, int x, int y, int w, int h);
QCheckBox* NewConfigBox(QWidget* parent, int x, int y, int w, int h);
// A field; a password one in password echo mode.
QLineEdit* NewConfigField(QWidget* parent, int x, int y, int w, int h, bool password = false);
