// Bundle entry: the common grammars plus the code-block languages the common set lacks.
const hljs = require('highlight.js/lib/common')
hljs.registerLanguage('dart', require('highlight.js/lib/languages/dart'))
module.exports = hljs
