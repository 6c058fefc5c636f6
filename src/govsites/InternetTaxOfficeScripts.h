#pragma once

// Scripts the internet tax office run executes in the page (function bodies of WebDriver's execute).
namespace telvaran::ivd_scripts {

// Clicks an item of a form by name, else the element of that id; "ok" or "none" (arguments: form,
// name). A check box that is not on the page is simply not clicked.
inline constexpr char ClickItem[] = R"(
var form = document.forms[arguments[0]];
var item = form ? form.elements[arguments[1]] : null;
if (item && !item.tagName && item.length) item = item[0];
if (!item) item = document.getElementById(arguments[1]);
if (!item) return 'none';
item.click();
return 'ok';)";

// Clicks the first image input of a form; "ok" or "none" (argument: form).
inline constexpr char ClickFirstImageInput[] = R"(
var form = document.forms[arguments[0]];
if (!form) return 'none';
var inputs = form.getElementsByTagName('input');
for (var i = 0; i < inputs.length; i++)
  if (String(inputs[i].type).toLowerCase() === 'image') { inputs[i].click(); return 'ok'; }
return 'none';)";

// The leaf elements (inner HTML without "<") of the second table of class "gradient_table", in
// document order, as [inner HTML, text]; null when there is no such table.
inline constexpr char PosLeaves[] = R"(
var tables = document.getElementsByTagName('table'), seen = 0;
for (var i = 0; i < tables.length; i++) {
  if (tables[i].className !== 'gradient_table' || ++seen < 2) continue;
  var all = tables[i].getElementsByTagName('*'), leaves = [];
  for (var j = 0; j < all.length; j++)
    if (all[j].innerHTML.indexOf('<') < 0) leaves.push([all[j].innerHTML, all[j].textContent]);
  return leaves;
}
return null;)";

// Every div of the document as [id, inner HTML].
inline constexpr char Divs[] = R"(
return Array.prototype.map.call(document.getElementsByTagName('div'), function (div) {
  return [div.id || '', div.innerHTML];
});)";

// The text of the table cell after the first one containing the argument; null when none.
inline constexpr char CellAfter[] = R"(
var cells = document.getElementsByTagName('td');
for (var i = 0; i + 1 < cells.length; i++)
  if (cells[i].innerHTML.indexOf(arguments[0]) >= 0) return cells[i + 1].textContent;
return null;)";

// Whether a table cell's inner HTML is exactly the argument.
inline constexpr char HasCell[] = R"(
var cells = document.getElementsByTagName('td');
for (var i = 0; i < cells.length; i++) if (cells[i].innerHTML === arguments[0]) return true;
return false;)";

// The options of a list found by id, else by name, as [value, inner HTML]; null when there is no
// such list (argument: id or name).
inline constexpr char ListOptions[] = R"(
var list = document.getElementById(arguments[0]) || document.getElementsByName(arguments[0])[0];
if (!list || !list.options) return null;
return Array.prototype.map.call(list.options, function (option) { return [option.value, option.innerHTML]; });)";

// Sets a list found by id to a value as choosing would (change event); false without the list.
inline constexpr char SetListValue[] = R"(
var list = document.getElementById(arguments[0]) || document.getElementsByName(arguments[0])[0];
if (!list) return false;
list.value = arguments[1];
list.dispatchEvent(new Event('change', {bubbles: true}));
return true;)";

// The text an element shows (value of an input, else its text); "" when it is not there.
inline constexpr char ShownText[] = R"(
var element = document.getElementById(arguments[0]);
if (!element) return '';
var shown = element.value !== undefined && element.tagName !== 'DIV' && element.tagName !== 'SPAN'
  ? element.value : element.textContent;
return String(shown || '').trim();)";

// The body of a page whose answer is plain data (a JSON viewer shows it in a pre).
inline constexpr char BodyText[] = R"(
var pre = document.querySelector('body > pre');
return pre ? pre.textContent : (document.body ? document.body.innerText : '');)";

// The value of an element by id; null when it is not there.
inline constexpr char ElementValue[] = R"(
var element = document.getElementById(arguments[0]);
return element ? String(element.value === undefined ? element.getAttribute('value') || '' : element.value) : null;)";

inline constexpr char HasElement[] = "return !!document.getElementById(arguments[0]);";

} // namespace telvaran::ivd_scripts
