// A render root of its own at the end of the document for a printed sheet: the print style sheet
// shows only it on paper, outside the frame's layout. Gone (and emptied) with the component.
import { render } from 'preact';
import { useEffect, useMemo } from 'preact/hooks';

export function usePrintRoot(className: string): HTMLDivElement {
  const host = useMemo(() => {
    const element = document.createElement('div');
    element.className = className;
    return element;
  }, [className]);
  useEffect(() => {
    document.body.appendChild(host);
    return () => {
      render(null, host);
      host.remove();
    };
  }, [host]);
  return host;
}
