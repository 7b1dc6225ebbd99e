// Run by the site's page as its head is read, before its script has come:
// the wasm is fetched and compiled beside the script, and handed to it when
// it asks (Module.instantiateWasm), so that the first frame waits for the
// longer of the two, not for one after the other. A server that does not
// give the wasm its type gets it compiled from its bytes all the same.
var Module = {
  instantiateWasm: (function () {
    var url = '@NAME@.wasm';
    var compiled = WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' })).catch(function () {
      return fetch(url, { credentials: 'same-origin' }).then(function (response) {
        if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then(function (bytes) { return WebAssembly.compile(bytes); });
    });
    // A failure is told when the script asks for the wasm, once the page
    // can show it.
    compiled.catch(function () {});
    return function (imports, receive) {
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      }).catch(function (error) { abort('the program could not be loaded (' + error + ')'); });
      return {};
    };
  })(),
};
