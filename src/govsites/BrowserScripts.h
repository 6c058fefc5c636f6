#pragma once

// The scripts the browser session runs in the page (function bodies of WebDriver's execute).
namespace telvaran::browser_scripts {

inline constexpr char ReadyState[] = "return document.readyState;";

// [element, []]: the first element in document order whose attribute equals the text exactly,
// leaving out the elements stamped with the mark; [null, frame and iframe elements] when there is
// none (arguments: attribute, text, mark or ""). One call per document keeps a search pass short.
inline constexpr char FindByAttribute[] = R"(
var attribute = arguments[0], text = arguments[1], mark = arguments[2];
var all = document.getElementsByTagName('*');
for (var i = 0; i < all.length; i++) {
  var element = all[i];
  if (element.getAttribute(attribute) === text && !(mark && element.__telvaranStale === mark))
    return [element, []];
}
return [null, Array.prototype.slice.call(document.querySelectorAll('frame, iframe'))];)";

// Stamps every element of the document with the mark and returns the frame and iframe elements
// (argument: mark).
inline constexpr char StampElements[] = R"(
var all = document.getElementsByTagName('*');
for (var i = 0; i < all.length; i++) all[i].__telvaranStale = arguments[0];
return Array.prototype.slice.call(document.querySelectorAll('frame, iframe'));)";

inline constexpr char HasForm[] = "return !!document.forms[arguments[0]];";

// Sets a field of a form as typing would (input and change events); "ok", "no form" or
// "no field" (arguments: form, field, value). A group of radio buttons takes the value's button.
inline constexpr char SetFormField[] = R"(
var form = document.forms[arguments[0]];
if (!form) return 'no form';
var field = form.elements[arguments[1]];
if (!field) return 'no field';
field.value = arguments[2];
var targets = field.tagName ? [field] : Array.prototype.slice.call(field);
targets.forEach(function (target) {
  target.dispatchEvent(new Event('input', {bubbles: true}));
  target.dispatchEvent(new Event('change', {bubbles: true}));
});
return 'ok';)";

inline constexpr char ReadToken[] = R"(
var element = document.getElementById('Token');
if (!element || element.value === undefined || element.value === null) return '';
return String(element.value);)";

// The first enabled input titled as the argument; the DOM property tells disabled, not the
// attribute (which reads "" when set).
inline constexpr char EnabledInputByTitle[] = R"(
var inputs = document.getElementsByTagName('input');
for (var i = 0; i < inputs.length; i++)
  if (inputs[i].getAttribute('title') === arguments[0] && inputs[i].disabled === false) return inputs[i];
return null;)";

// A "javascript:" address: its code runs in the page's global scope, so that a form it submits is
// waited for; a page that forbids eval gets the address itself (arguments: code, address).
inline constexpr char RunJavaScriptUrl[] = R"(
try { (0, eval)(arguments[0]); return 'ok'; }
catch (error) {
  if (error instanceof EvalError) { location.href = arguments[1]; return 'ok'; }
  return 'error: ' + error;
})";

// A POST navigation of url-encoded pairs through a form of our own (arguments: address,
// [[name, value], ...], charset of the encoding, target frame). The site scripts' target "self"
// means this page, not a window of that name.
inline constexpr char PostForm[] = R"(
var form = document.createElement('form');
form.method = 'POST';
form.action = arguments[0];
form.enctype = 'application/x-www-form-urlencoded';
form.acceptCharset = arguments[2];
form.target = !arguments[3] || arguments[3] === 'self' ? '_self' : arguments[3];
form.style.display = 'none';
arguments[1].forEach(function (pair) {
  var input = document.createElement('input');
  input.type = 'hidden';
  input.name = pair[0];
  input.value = pair[1];
  form.appendChild(input);
});
(document.body || document.documentElement).appendChild(form);
HTMLFormElement.prototype.submit.call(form);
return 'ok';)";

// Any other body: posted as it is from the page (same origin, the page's cookies; a form would
// make a body of its own), and the answer replaces the document of the target frame, searched in
// every frame of the window; a name no frame has opens a window of that name (arguments: address,
// body as base64, content type, target frame, callback).
inline constexpr char PostFetch[] = R"(
var done = arguments[arguments.length - 1];
var bytes = Uint8Array.from(atob(arguments[1]), function (c) { return c.charCodeAt(0); });
var headers = arguments[2] ? {'Content-Type': arguments[2]} : {};
var target = arguments[3];
function named(view, name) {
  for (var i = 0; i < view.frames.length; i++) {
    try {
      if (view.frames[i].name === name) return view.frames[i];
      var inner = named(view.frames[i], name);
      if (inner) return inner;
    } catch (error) {}
  }
  return null;
}
fetch(arguments[0], {method: 'POST', body: bytes, headers: headers, credentials: 'include'})
  .then(function (answer) { return answer.text(); })
  .then(function (html) {
    var view = !target || target === '_self' || target === 'self' ? window : named(window.top, target) || window.open('', target);
    view.document.open(); view.document.write(html); view.document.close(); done('ok'); })
  .catch(function (error) { done('error: ' + error); });)";

} // namespace telvaran::browser_scripts
