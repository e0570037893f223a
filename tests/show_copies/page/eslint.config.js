// The lesson page's script (show-copies/show_copies/page.js), as browsers run
// it: a classic script, strict, with the browser's globals that it uses.
"use strict";
const js = require("@eslint/js");

module.exports = [
    js.configs.recommended,
    {
        languageOptions: {
            ecmaVersion: 2018,
            sourceType: "script",
            globals: {
                document: "readonly", window: "readonly", location: "readonly",
                history: "readonly", performance: "readonly", getComputedStyle: "readonly",
                requestAnimationFrame: "readonly",
            },
        },
        rules: {
            "no-var": "off",
            eqeqeq: "error",
            "no-implicit-globals": "error",
            "no-shadow": "error",
            "no-unused-vars": ["error", { args: "all", argsIgnorePattern: "^_" }],
            strict: ["error", "global"],
        },
    },
];
